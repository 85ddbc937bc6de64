#pragma once

// Undoes the line discipline's marking of input errors (PARMRK without IGNPAR or IGNBRK): a
// byte received with a framing or parity error arrives as 377 0 c, a break as 377 0 0, and a
// data byte 377 as 377 377 (octal). Marks may be split across reads, so the decoder keeps
// where it stands in one until it is reset.
class LineErrorMarks {
public:
    struct Result {
        long length = 0;    // data bytes left at the start of the buffer
        bool error = false; // an error mark arrived; the data after it is not decoded
    };

    // Decodes the bytes of one read in place.
    Result Decode(char* bytes, long count);
    // Forgets a mark begun in earlier bytes, as when the input is discarded.
    void Reset() { m_state = State::Data; }

private:
    enum class State { Data, Escape, Marked };
    State m_state = State::Data;
};
