#include "command_table.h"

#include "board_commands.h"
#include "dump_commands.h"
#include "find_command.h"
#include "iso15693_session.h"
#include "ndef_commands.h"
#include "ports_command.h"
#include "tag_commands.h"
#include "trace_command.h"

namespace {

// The Set Protocol options after a command's own.
std::vector<OptionSpec> WithProtocol(std::vector<OptionSpec> options) {
    const std::vector<OptionSpec>& protocol = ProtocolOptions();
    options.insert(options.end(), protocol.begin(), protocol.end());
    return options;
}

std::vector<CommandSpec> MakeCommands() {
    return {
        {"find",
         "",
         "the \"Find tags\" search for ISO 15693, 14443A and 14443B tags",
         "Runs the \"Find tags\" page's search with its exchanges: a tick starts 100 ms\n"
         "after the previous one started, or at once when that one took longer. Each tick\n"
         "prints a line per protocol: time, tick, protocol and the IDs found. With\n"
         "--changes only the tags that enter and leave since the last tick the reader\n"
         "answered, with their time, an ISO 15693 tag's maker and chip family last. A\n"
         "tick in which the reader does not answer, or its port fails, prints nothing;\n"
         "the search says once when the reader is lost and\n"
         "once when it answers again (on stderr; with --json as objects with \"event\"\n"
         "\"reader-lost\" and its \"error\", or \"reader-back\"), and goes on. It ends\n"
         "after N ticks, at S seconds, or on Ctrl-C or SIGTERM, also while a read waits;\n"
         "a tick cut short by the end shows nothing. Exit status 0 when the reader\n"
         "answered the last tick that ended (or, with none ended, every exchange so far),\n"
         "3 when it was lost and not back.",
         0,
         0,
         {{"protocols", "LIST", "protocols to search, e.g. 15693,14443a (default: all three)"},
          {"ticks", "N", "stop after N ticks"},
          {"seconds", "S", "end the search S seconds after it began"},
          {"changes", nullptr, "print only the tags that enter and leave"},
          {"half-power", nullptr, "ISO 15693 step at half RF output power"}},
         &RunFind},
        {"inventory", "", "ISO 15693 inventory: slot, UID and signal levels M and A",
         "Set Protocol, then the \"15693\" page's Inventory over 16 slots (one with\n"
         "--one-slot), with the AFI flag and the AFI given by --afi. A line per slot that\n"
         "answered: slot, UID (\"collision\" where tags collided), M and A, then the tag's\n"
         "maker (its UID's ISO/IEC 7816-6 code) and chip family; in JSON \"maker\",\n"
         "\"makerCode\" and \"chip\", null where unknown.",
         0, 0,
         WithProtocol({{"afi", "XX", "only tags of this AFI"},
                       {"one-slot", nullptr, "one slot instead of 16"}}),
         &RunInventory},
        {"read", "UID BLOCK [N]", "Read Single Block, or Read Multiple Blocks with N",
         "Reads block BLOCK (two hexadecimal digits), or with N the blocks BLOCK on:\n"
         "N is the page's Number of Blocks, the ISO 15693 field that counts the blocks\n"
         "after the first (00 reads one block, 03 four). A line per block: its number and\n"
         "its data, most significant byte first; with --option also its security status.\n"
         "More than 16 blocks are read in chunks that each reply holds whole (the first\n"
         "16 blocks, then 512 bytes a chunk), block by block for a tag that refuses Read\n"
         "Multiple Blocks or a chunk whose reply came short; listed as one.",
         2, 3, WithProtocol({{"option", nullptr, "Option flag: each block's security status too"}}),
         &RunRead},
        {"write", "UID BLOCK DATA",
         "Write Single Block (DATA: 1 to 32 bytes, most significant first)",
         "Writes DATA (1 to 32 bytes, 2 to 64 hexadecimal digits, most significant byte\n"
         "first, as read shows it) to block BLOCK in one Write Single Block, as given: a\n"
         "tag whose blocks have another size answers with its error (exit status 1).",
         3, 3, WithProtocol({}), &RunTagAction},
        {"lock", "UID BLOCK", "Lock Block", "Locks block BLOCK for good.", 2, 2, WithProtocol({}),
         &RunTagAction},
        {"sysinfo", "UID", "Get System Info: UID, DSFID, AFI, blocks and block size",
         "One line with the tag's system information; what the tag does not send is left\n"
         "out (null in JSON). \"maker\" and the tag's maker and chip family end the line.",
         1, 1, WithProtocol({}), &RunSystemInfo},
        {"security", "UID BLOCK N", "Get Multiple Block Security Status",
         "A line per block from BLOCK: number, security status byte, locked or unlocked.\n"
         "N counts the blocks after the first, as for read.",
         3, 3, WithProtocol({}), &RunSecurity},
        {"quiet", "UID", "Stay Quiet",
         "Sends the tag to quiet state; it does not answer that request.", 1, 1, WithProtocol({}),
         &RunTagAction},
        {"select", "UID", "Select", "Selects the tag.", 1, 1, WithProtocol({}), &RunTagAction},
        {"ready", "UID", "Reset to Ready", "Puts the tag back in ready state.", 1, 1,
         WithProtocol({}), &RunTagAction},
        {"afi", "UID XX", "Write AFI", "Writes the AFI XX (two hexadecimal digits).", 2, 2,
         WithProtocol({}), &RunTagAction},
        {"lock-afi", "UID", "Lock AFI", "Locks the tag's AFI for good.", 1, 1, WithProtocol({}),
         &RunTagAction},
        {"dsfid", "UID XX", "Write DSFID", "Writes the DSFID XX (two hexadecimal digits).", 2, 2,
         WithProtocol({}), &RunTagAction},
        {"lock-dsfid", "UID", "Lock DSFID", "Locks the tag's DSFID for good.", 1, 1,
         WithProtocol({}), &RunTagAction},
        {"dump", "UID", "system information and every block with its security status",
         "Reads the tag's system information, the security status of all its blocks and\n"
         "every block, blocks of any size from 1 to 32 bytes: Read Multiple Blocks in\n"
         "chunks of 512 bytes (128 blocks of 4 bytes), Read Single Block for a tag that\n"
         "refuses it and for a chunk whose reply came short or malformed. On a terminal,\n"
         "stderr shows the blocks read so far once that takes more than 4 exchanges.\n"
         "Text: the sysinfo line, then a line per block: number, data (most significant\n"
         "byte first), security status, locked or unlocked. --json: the dump as one JSON\n"
         "line. --out FILE: the dump as JSON, a block a line, into FILE (\"-\": stdout),\n"
         "ready for restore; a regular file is replaced only by a whole dump. The port is\n"
         "free before the dump is written, so \"dump UID --out - | restore UID -\" works. A\n"
         "tag whose system information gives no memory size is dumped only with\n"
         "--blocks and --block-size; a tag that gives it must match them.",
         1, 1,
         WithProtocol({{"out", "FILE", "write the dump as JSON to FILE, \"-\" for stdout"},
                       {"blocks", "N",
                        "the tag's number of blocks, 1 to 256, when it does not "
                        "say"},
                       {"block-size", "S", "its block size, 1 to 32 bytes, when it does not say"}}),
         &RunDump},
        {"restore", "UID FILE", "write back what differs from a dump, and verify it",
         "Reads the dump in FILE (\"-\": stdin, read to its end before the port is opened),\n"
         "then reads the tag's memory as dump does and writes only the blocks that differ\n"
         "(Write Single Block; --all: every unlocked block), reading them back with Read\n"
         "Multiple Blocks chunk by chunk, and puts back the AFI and the DSFID where the\n"
         "tag's differ from the dump's (verified by Get System Info; --blocks-only leaves\n"
         "them). A dump of another tag is refused unless --force. A locked block is not\n"
         "written: when it holds other data than the dump's it is reported and the exit\n"
         "status is 1, the other blocks are still written; a locked AFI or DSFID that\n"
         "differs likewise. A line per block: number, data, \"written\" or \"unchanged\"\n"
         "(it holds the dump's data); then \"afi\" and \"dsfid\" with their data,\n"
         "\"written\" or \"unchanged\". A restore that cannot go on says which blocks it\n"
         "wrote and verified, which it wrote but did not read back, which one was under\n"
         "way (its data unknown) and which it did not write, e.g. \"restore stopped:\n"
         "COM3: the reader stopped answering; written and verified 00-03; unchanged\n"
         "06-0F; block 04 unknown; not written 05\" (exit status 3 when the reader was\n"
         "lost). On a terminal, stderr shows the blocks done so far once that takes more\n"
         "than 4 exchanges.",
         2, 2,
         WithProtocol(
             {{"force", nullptr, "restore a dump of another tag"},
              {"all", nullptr, "write every unlocked block, also one that holds the dump's data"},
              {"blocks-only", nullptr, "leave the AFI and the DSFID as they are"}}),
         &RunRestore},
        {"ndef", "read|write|erase UID", "the tag's NFC Forum Type 5 NDEF message",
         "read: finds the capability container in block 0 (4 or 8 bytes, E1 or E2, version\n"
         "1.x) and the NDEF TLV after it, reads the message and prints a line per record:\n"
         "its number, TNF and type, then for a URI the URI, for a Text its language,\n"
         "encoding and text, for a Smart Poster its URI and titles, otherwise its size and\n"
         "payload in hexadecimal. --raw: the message's bytes in hexadecimal.\n"
         "write: --uri URI, --text TEXT [--lang CODE] (default en), --mime TYPE --data FILE\n"
         "or --message FILE (a whole NDEF message; FILE \"-\" is stdin). The message goes\n"
         "in place of the tag's NDEF TLV; with --format a tag without a container first\n"
         "gets one that fits its memory. The length is set to zero first, then the message\n"
         "and the terminator are written, then the length, so a reader never sees half a\n"
         "message; then the blocks are read back. A message larger than the room, a\n"
         "read-only container or a locked block in the way is refused before anything is\n"
         "written (exit status 1).\n"
         "erase: leaves an empty NDEF message (the TLV 03 00 and the terminator).",
         2, 2,
         WithProtocol({{"raw", nullptr, "read: the message's bytes"},
                       {"uri", "URI", "write: a URI record"},
                       {"text", "TEXT", "write: a Text record (UTF-8)"},
                       {"lang", "CODE", "the Text record's language (default en)"},
                       {"mime", "TYPE", "write: a media-type record of this type"},
                       {"data", "FILE", "the media-type record's payload"},
                       {"message", "FILE", "write: this whole NDEF message"},
                       {"format", nullptr, "write a container where block 0 holds none"}}),
         &RunNdef},
        {"ports",
         "",
         "the ports discovery tries and the devices they lead to",
         "A line per port name discovery tries: COM9 down to COM0 as they lead to the\n"
         "serial devices present (/dev/ttyACM*, then /dev/ttyUSB*), or with TALVEN_PORT_DIR\n"
         "its COMn entries; then the device it leads to and the device's by-id name (\"-\"\n"
         "for none). Nothing is opened or sent. With --probe each port is also opened and\n"
         "asked for the reader's identification, and the line ends in: reader and the\n"
         "identification, other and what it answered, silent, held (another program holds\n"
         "the port; it is not probed) or unusable and why. --json: one object per port.",
         0,
         0,
         {{"probe", nullptr, "open each port and ask for the reader"}},
         &RunPorts},
        {"raw",
         "PAYLOAD",
         "one host frame with PAYLOAD; the reply as it came",
         "Sends one host frame with PAYLOAD (pairs of hexadecimal digits, e.g. FF for the\n"
         "reader's identification) and prints the reply as it came.",
         1,
         1,
         {},
         &RunRaw},
        {"trace",
         "FILE",
         "a traffic log read as meaning: an entry per exchange or event",
         "Reads FILE, a Talven.log of the window or a --log file of talven-cli (\"-\":\n"
         "stdin), and prints the session as meaning, an entry per exchange with its time:\n"
         "the frame by its command and fields (ISO 15693 requests through the same\n"
         "command table, set-up steps and register writes by name), then what the reply\n"
         "says, through the decoders of the \"15693\" page and the tag finder: UIDs by\n"
         "slot, block data, a tag's error by its ISO 15693 name, ISO 14443A IDs, ISO\n"
         "14443B PUPI, application data and protocol info; or \"no reply (time-out)\",\n"
         "a cut reply, a reply that does not fit its request. Every other line is an\n"
         "event: ports tried, where discovery found the reader, message boxes, late\n"
         "bytes, the tool's own lines; a line that is not a log line, or a frame that is\n"
         "not a host frame, is shown with its line number. --json: one object per entry.\n"
         "Nothing is opened but FILE. Input that holds no log line is refused (exit\n"
         "status 2).",
         1,
         1,
         {{"summary", nullptr,
           "at the end: exchanges, time-outs, late and cut replies, tag errors by kind, and "
           "the tags seen, first and last"}},
         &RunTrace},
        {"switch",
         "agc|am|enable on|off",
         "the reader's AGC, main channel AM or TRF7960",
         "Throws one of the \"Special functions\" switches and prints the reader's reply.\n"
         "The reader keeps the state after the program ends; while the TRF7960 is\n"
         "disabled no tag answers.",
         2,
         2,
         {},
         &RunSwitch},
    };
}

} // namespace

const std::vector<CommandSpec>& Commands() {
    static const std::vector<CommandSpec> commands = MakeCommands();
    return commands;
}

const CommandSpec* FindCommand(const QString& name) {
    for (const CommandSpec& command : Commands()) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}
