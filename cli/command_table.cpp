#include "command_table.h"

#include "board_commands.h"
#include "dump_commands.h"
#include "find_command.h"
#include "iso15693_session.h"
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
         "answered, with their time. A tick in which the reader does not answer, or its\n"
         "port fails, prints nothing; the search says once when the reader is lost and\n"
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
         "answered: slot, UID (\"collision\" where tags collided), M and A.",
         0, 0,
         WithProtocol({{"afi", "XX", "only tags of this AFI"},
                       {"one-slot", nullptr, "one slot instead of 16"}}),
         &RunInventory},
        {"read", "UID BLOCK [N]", "Read Single Block, or Read Multiple Blocks with N",
         "Reads block BLOCK (two hexadecimal digits), or with N the blocks BLOCK on:\n"
         "N is the page's Number of Blocks, the ISO 15693 field that counts the blocks\n"
         "after the first (00 reads one block, 03 four). A line per block: its number and\n"
         "its data, most significant byte first; with --option also its security status.",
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
         "out (null in JSON).",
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
         "every block (Read Single Block), blocks of any size from 1 to 32 bytes. Text: the\n"
         "sysinfo line, then a line per block: number, data (most significant byte\n"
         "first), security status, locked or unlocked. --json: the dump as one JSON line.\n"
         "--out FILE: the dump as JSON, a block a line, into FILE (\"-\": stdout), ready\n"
         "for restore; a regular file is replaced only by a whole dump. The port is free\n"
         "before the dump is written, so \"dump UID --out - | restore UID -\" works. A\n"
         "tag whose system information gives no memory size is dumped only with\n"
         "--blocks and --block-size; a tag that gives it must match them.",
         1, 1,
         WithProtocol({{"out", "FILE", "write the dump as JSON to FILE, \"-\" for stdout"},
                       {"blocks", "N",
                        "the tag's number of blocks, 1 to 256, when it does not "
                        "say"},
                       {"block-size", "S", "its block size, 1 to 32 bytes, when it does not say"}}),
         &RunDump},
        {"restore", "UID FILE", "write a dump back and verify it",
         "Reads the dump in FILE (\"-\": stdin, read to its end before the port is opened),\n"
         "then writes its blocks to the tag with Write Single Block and reads each back,\n"
         "and puts back the AFI and the DSFID where the tag's differ from the dump's\n"
         "(verified by Get System Info; --blocks-only leaves them). A dump of another tag\n"
         "is refused unless --force. A locked block is not written: when it holds other\n"
         "data than the dump's it is reported and the exit status is 1, the other blocks\n"
         "are still written; a locked AFI or DSFID that differs likewise. A line per\n"
         "block: number, data, \"written\" or \"unchanged\" (locked, same data); then\n"
         "\"afi\" and \"dsfid\" with their data, \"written\" or \"unchanged\". A restore that\n"
         "cannot go on says which blocks it wrote and verified, which one was under way\n"
         "(its data unknown) and which it did not write, e.g. \"restore stopped: COM3: the\n"
         "reader stopped answering; written and verified 00-03; block 04 unknown; not\n"
         "written 05-0F\" (exit status 3 when the reader was lost).",
         2, 2,
         WithProtocol({{"force", nullptr, "restore a dump of another tag"},
                       {"blocks-only", nullptr, "leave the AFI and the DSFID as they are"}}),
         &RunRestore},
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
