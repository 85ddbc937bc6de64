#pragma once

// Misbehaviour a simulated board can be told to show, so that the tool's handling of a bad line
// can be tried without bad hardware.
struct BoardFaults {
    int latencyMs = 0;         // added before every reply
    bool silent = false;       // frames are taken in but never answered
    bool garbage = false;      // every reply becomes random noise of 16..400 bytes
    bool zeroByte = false;     // a 0x00 byte in the middle of every reply
    bool oversized = false;    // every reply padded to more than the tool can read
    int gapMs = 0;             // every reply sent in two halves with this pause between
    int unplugAfterFrames = 0; // on this frame, half a reply and the board vanishes; 0: never
    bool pacing = true;        // off: replies written at once instead of at the line rate
    // The identification in two parts, split inside its "TRF79", with this pause between, as a
    // USB adapter hands a reply over at its latency timer.
    int identificationPauseMs = 0;
    // This many frames from the plug or the SetFaults that set it are answered as if there were
    // no faults: a board that answers discovery and then misbehaves.
    int sparedFrames = 0;
    // After the spared frames, only this many frames meet the faults; the later ones are
    // answered as if there were none. 0: every later frame meets them.
    int faultedFrames = 0;
};
