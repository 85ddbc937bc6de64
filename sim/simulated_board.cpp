#include "simulated_board.h"

#include "board_logic.h"
#include "board_serial.h"
#include "host_frame_parser.h"
#include "line_clock.h"
#include "pty_line.h"
#include "reply_faults.h"
#include "session_replay.h"
#include "usb_adapter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <poll.h>
#include <random>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr char kReaderMarker[] = "TRF79";
constexpr qint64 kExclusiveCheckNs = 200'000'000;
constexpr int kWriteStallMs = 100;
// Before it vanishes, the board gives the tool time to take in what was sent, as a hangup
// discards what the line still holds: at least the first span (the bytes may not have reached
// the line's input queue yet), and while unread bytes wait, up to the second, which is long
// beside how late a busy machine may let the tool read.
constexpr qint64 kSettleBeforeVanishNs = 20'000'000;
constexpr qint64 kDrainBeforeVanishNs = 2'000'000'000;
// A replayed board that vanished comes back this long before the frame the recorded one answered
// again: the tool had found its port open by then.
constexpr qint64 kBackBeforeAnswerNs = 100'000'000;

// Without a serial number, unique among the boards of all processes that share a port directory.
QString StableName(const QString& serial) {
    static std::atomic<int> boards{0};
    if (!serial.isEmpty()) {
        return QStringLiteral("talven-reader-sim-") + serial;
    }
    return QStringLiteral("talven-reader-sim-%1-%2").arg(::getpid()).arg(++boards);
}

bool Refuse(QString* error, const QString& reason) {
    if (error != nullptr) {
        *error = reason;
    }
    return false;
}

} // namespace

struct SimulatedBoard::Impl {
    Impl(const BoardScenario& scenario, const BoardFaults& faults, const QString& serial)
        : serial(serial), stableName(StableName(serial)), faults(faults), logic(scenario) {}

    void Run();
    bool Serve(const sim::HostFrame& frame);
    bool ServeReplay(const sim::HostFrame& frame, sim::SessionReplay& replay);
    void Settle();
    void Send(const QByteArray& reply, qint64 frameEndNs, const BoardFaults& now);
    std::optional<qint64> SendPart(QByteArrayView part, qint64 startNs, bool pacing);
    bool WriteAll(QByteArrayView bytes);
    void Vanish();
    void Reap();

    bool ClaimSerial(const QDir& portDir, QString* error);

    const QString serial;
    const QString stableName;
    sim::SerialClaim serialClaim; // held from the first plug in a port directory to the end
    // Owned by the board thread while it runs, by the owner otherwise.
    sim::PtyLine line;
    std::thread thread;
    int wakeFd = -1;
    std::mt19937 random{0x7A17E2u};
    // When the line from the tool is free again: a frame written right after another one
    // follows it on the wire instead of travelling beside it.
    qint64 inboundFreeNs = 0;

    std::atomic<bool> stop{false};
    std::atomic<bool> plugged{false};
    std::atomic<int> malformed{0};

    mutable std::mutex mutex;
    mutable std::condition_variable payloadArrived;
    BoardFaults faults;
    sim::UsbAdapter adapter;
    std::shared_ptr<sim::SessionReplay> replay;
    int framesUnderFaults = 0;    // since the plug or the last change of unplugAfterFrames
    int framesSinceFaultsSet = 0; // since the plug or the last SetFaults
    QStringList payloads;
    QString slavePath;
    QString stablePath;
    sim::BoardLogic logic;
};

void SimulatedBoard::Impl::Run() {
    sim::HostFrameParser parser;
    qint64 nextExclusiveCheck = sim::NowNs() + kExclusiveCheckNs;
    int malformedCounted = 0;
    char buffer[4096];
    while (!stop.load()) {
        qint64 wakeAt = nextExclusiveCheck;
        if (const auto expiry = parser.ExpiryNs()) {
            wakeAt = std::min(wakeAt, *expiry);
        }
        const qint64 waitNs = std::max<qint64>(0, wakeAt - sim::NowNs());
        pollfd fds[2] = {{line.MasterFd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>((waitNs + 999'999) / 1'000'000));
        if (stop.load()) {
            break;
        }
        if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
            ssize_t got = 0;
            while ((got = ::read(line.MasterFd(), buffer, sizeof buffer)) > 0) {
                for (const auto& frame : parser.Feed(QByteArrayView(buffer, got), sim::NowNs())) {
                    if (!Serve(frame)) {
                        return;
                    }
                }
            }
        } else if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR)) != 0) {
            // Not expected while the board holds the slave open; do not spin on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        parser.Expire(sim::NowNs());
        // Counted across plugs: each plug starts a fresh parser.
        malformed.fetch_add(parser.MalformedFrames() - malformedCounted);
        malformedCounted = parser.MalformedFrames();
        if (sim::NowNs() >= nextExclusiveCheck) {
            line.ClearAbandonedExclusive();
            nextExclusiveCheck = sim::NowNs() + kExclusiveCheckNs;
        }
    }
}

// Returns false when the board vanished with this frame.
bool SimulatedBoard::Impl::Serve(const sim::HostFrame& frame) {
    std::optional<QByteArray> reply;
    BoardFaults now;
    bool vanish = false;
    std::shared_ptr<sim::SessionReplay> replaying;
    {
        std::lock_guard lock(mutex);
        replaying = replay;
    }
    if (replaying) {
        return ServeReplay(frame, *replaying);
    }
    {
        std::lock_guard lock(mutex);
        payloads.append(QString::fromLatin1(frame.payload));
        reply = logic.Handle(frame.payload);
        now = faults;
        vanish = ++framesUnderFaults == now.unplugAfterFrames;
        const int sinceFaultsSet = ++framesSinceFaultsSet;
        if (sinceFaultsSet <= now.sparedFrames ||
            (now.faultedFrames > 0 && sinceFaultsSet > now.sparedFrames + now.faultedFrames))
            now = BoardFaults{.pacing = now.pacing};
    }
    payloadArrived.notify_all();

    const qint64 onWireNs = std::max(frame.firstByteNs, inboundFreeNs);
    inboundFreeNs = onWireNs + sim::WireNs(frame.wireBytes);
    if (reply && !now.silent) {
        QByteArray bytes = sim::DistortReply(*reply, now, random);
        if (vanish) {
            bytes.truncate(bytes.size() / 2);
        }
        Send(bytes, inboundFreeNs, now);
    }
    if (vanish) {
        Settle();
        Vanish();
        return false;
    }
    return true;
}

// Gives the tool time to take in what was sent before the board vanishes.
void SimulatedBoard::Impl::Settle() {
    const qint64 sent = sim::NowNs();
    sim::SleepUntil(sent + kSettleBeforeVanishNs, stop);
    while (line.UnreadBytes() > 0 && sim::NowNs() < sent + kDrainBeforeVanishNs &&
           sim::SleepUntil(sim::NowNs() + 1'000'000, stop)) {
    }
}

// The board answers as the recorded one did: the recorded reply after the recorded delay,
// silence for a time-out, late bytes after the read, a cut and the board gone.
bool SimulatedBoard::Impl::ServeReplay(const sim::HostFrame& frame, sim::SessionReplay& replay) {
    BoardFaults now;
    {
        std::lock_guard lock(mutex);
        payloads.append(QString::fromLatin1(frame.payload));
        now = BoardFaults{.pacing = faults.pacing};
    }
    payloadArrived.notify_all();
    const qint64 onWireNs = std::max(frame.firstByteNs, inboundFreeNs);
    inboundFreeNs = onWireNs + sim::WireNs(frame.wireBytes);
    const sim::SessionReplay::Step step = replay.Next(frame.payload);
    if (!step.problem.isEmpty()) {
        std::fprintf(stderr, "talven-reader-sim: %s\n", qPrintable(step.problem));
        std::fflush(stderr);
    }
    if (!step.note.isEmpty()) {
        std::printf("talven-reader-sim: %s\n", qPrintable(step.note));
        std::fflush(stdout);
    }
    if (step.exchange == nullptr) {
        return true;
    }
    const sim::RecordedExchange& recorded = *step.exchange;
    now.latencyMs = int(recorded.delayNs / 1'000'000);
    if (recorded.answer != sim::RecordedExchange::Answer::Silence && !recorded.reply.isEmpty()) {
        Send(recorded.reply, inboundFreeNs, now);
    }
    if (recorded.answer == sim::RecordedExchange::Answer::Cut) {
        Settle();
        Vanish();
        if (recorded.replugAfterNs > 0) {
            replay.Vanished(onWireNs + recorded.replugAfterNs - kBackBeforeAnswerNs);
        }
        return false;
    }
    if (!recorded.late.isEmpty() && sim::SleepUntil(onWireNs + recorded.lateAfterNs, stop)) {
        WriteAll(recorded.late);
    }
    return true;
}

void SimulatedBoard::Impl::Send(const QByteArray& reply, qint64 frameEndNs,
                                const BoardFaults& now) {
    qint64 start = sim::NowNs();
    if (now.pacing) {
        // The frame itself took its time on the line before the board could have seen it whole.
        start = std::max(start, frameEndNs);
    }
    start += qint64(now.latencyMs) * 1'000'000;
    qsizetype split = -1;
    int pauseMs = 0;
    if (const qsizetype marker = reply.indexOf(kReaderMarker);
        now.identificationPauseMs > 0 && marker >= 0) {
        split = marker + 3;
        pauseMs = now.identificationPauseMs;
    } else if (now.gapMs > 0 && reply.size() >= 2) {
        split = reply.size() / 2;
        pauseMs = now.gapMs;
    }
    if (split >= 0) {
        if (const auto end = SendPart(QByteArrayView(reply).first(split), start, now.pacing)) {
            SendPart(QByteArrayView(reply).sliced(split), *end + qint64(pauseMs) * 1'000'000,
                     now.pacing);
        }
        return;
    }
    SendPart(reply, start, now.pacing);
}

// Writes each piece when it would reach the host: for a board straight on the line, when its
// last byte would have left a real line, so the reply arrives as one burst at the line rate;
// through a USB adapter, as the adapter hands its packets over. Returns when the part left the
// line, or nothing when stopped or cut off.
std::optional<qint64> SimulatedBoard::Impl::SendPart(QByteArrayView part, qint64 startNs,
                                                     bool pacing) {
    if (!pacing) {
        if (!sim::SleepUntil(startNs, stop) || !WriteAll(part)) {
            return std::nullopt;
        }
        return sim::NowNs();
    }
    sim::UsbAdapter through;
    {
        std::lock_guard lock(mutex);
        through = adapter;
    }
    qsizetype sent = 0;
    for (const sim::Handover& handover :
         sim::HandoverSchedule(through, part.size(), startNs, random)) {
        if (!sim::SleepUntil(handover.atNs, stop) || !WriteAll(part.sliced(sent, handover.bytes))) {
            return std::nullopt;
        }
        sent += handover.bytes;
    }
    return startNs + sim::WireNs(part.size());
}

// A reader that stops reading makes the line back up; what does not fit is lost, as on a
// real line.
bool SimulatedBoard::Impl::WriteAll(QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const ssize_t written = ::write(line.MasterFd(), bytes.data(), bytes.size());
        if (written > 0) {
            bytes = bytes.sliced(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        pollfd out{line.MasterFd(), POLLOUT, 0};
        if (written < 0 && errno == EAGAIN && ::poll(&out, 1, kWriteStallMs) > 0) {
            continue;
        }
        return false;
    }
    return true;
}

void SimulatedBoard::Impl::Vanish() {
    line.Close();
    {
        std::lock_guard lock(mutex);
        slavePath.clear();
        stablePath.clear();
    }
    plugged.store(false);
}

// Stops the board thread if it runs and releases everything it used.
void SimulatedBoard::Impl::Reap() {
    if (thread.joinable()) {
        stop.store(true);
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wakeFd, &one, sizeof one);
        thread.join();
    }
    if (wakeFd >= 0) {
        ::close(wakeFd);
        wakeFd = -1;
    }
    Vanish();
}

// Kept across unplugs: the board is still the one device with this serial number.
bool SimulatedBoard::Impl::ClaimSerial(const QDir& portDir, QString* error) {
    if (serial.isEmpty()) {
        return true;
    }
    if (const QString problem = sim::SerialProblem(serial); !problem.isEmpty()) {
        return Refuse(error, problem);
    }
    const QString byId = portDir.filePath(QStringLiteral("by-id"));
    if (serialClaim.Dir() == QFileInfo(byId).canonicalFilePath()) {
        return true;
    }
    return serialClaim.Take(byId, stableName, serial, error);
}

SimulatedBoard::SimulatedBoard(BoardScenario scenario, BoardFaults faults, QString serial)
    : impl_(std::make_unique<Impl>(scenario, faults, serial)) {}

SimulatedBoard::~SimulatedBoard() {
    Unplug();
}

bool SimulatedBoard::Plug(const QString& portDir, int comNumber, QString* error) {
    if (impl_->plugged.load()) {
        return Refuse(error, QStringLiteral("the board is plugged already"));
    }
    impl_->Reap(); // a board that vanished by itself leaves its thread to join
    if (!QDir(portDir).exists()) {
        return Refuse(error, QStringLiteral("no port directory %1").arg(portDir));
    }
    const QDir dir(portDir);
    if (!dir.mkpath(QStringLiteral("by-id"))) {
        return Refuse(
            error, QStringLiteral("cannot create %1").arg(dir.filePath(QStringLiteral("by-id"))));
    }
    if (!impl_->ClaimSerial(dir, error)) {
        return false;
    }
    const QString link = dir.filePath(QStringLiteral("COM%1").arg(comNumber));
    const QString stable = dir.filePath(QStringLiteral("by-id/") + impl_->stableName);
    // Taking the name over would send the other board's frames here, and this board's stop would
    // leave the other without its name.
    if (const QString taken = sim::PortNameTakenBy(link, stable); !taken.isEmpty()) {
        return Refuse(error, taken);
    }
    if (!impl_->line.Open(link, stable, error)) {
        return false;
    }
    impl_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl_->wakeFd < 0) {
        impl_->line.Close();
        return Refuse(error, QStringLiteral("eventfd failed"));
    }
    {
        std::lock_guard lock(impl_->mutex);
        impl_->logic.PowerUp();
        impl_->slavePath = impl_->line.SlavePath();
        impl_->stablePath = stable;
        impl_->framesUnderFaults = 0;
        impl_->framesSinceFaultsSet = 0;
    }
    impl_->stop.store(false);
    impl_->plugged.store(true);
    impl_->thread = std::thread(&Impl::Run, impl_.get());
    return true;
}

void SimulatedBoard::Unplug() {
    impl_->Reap();
}

bool SimulatedBoard::IsPlugged() const {
    return impl_->plugged.load();
}

QString SimulatedBoard::SlavePath() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->slavePath;
}

QString SimulatedBoard::StablePath() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->stablePath;
}

void SimulatedBoard::SetFaults(const BoardFaults& faults) {
    std::lock_guard lock(impl_->mutex);
    if (faults.unplugAfterFrames != impl_->faults.unplugAfterFrames) {
        impl_->framesUnderFaults = 0;
    }
    impl_->faults = faults;
    impl_->framesSinceFaultsSet = 0;
}

void SimulatedBoard::SetReplay(std::shared_ptr<sim::SessionReplay> replay) {
    std::lock_guard lock(impl_->mutex);
    impl_->replay = std::move(replay);
}

void SimulatedBoard::SetAdapter(const sim::UsbAdapter& adapter) {
    std::lock_guard lock(impl_->mutex);
    impl_->adapter = adapter;
}

void SimulatedBoard::ChangeField(const BoardScenario& scenario) {
    std::lock_guard lock(impl_->mutex);
    impl_->logic.ChangeField(scenario);
}

QStringList SimulatedBoard::Payloads() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->payloads;
}

void SimulatedBoard::ClearPayloads() {
    std::lock_guard lock(impl_->mutex);
    impl_->payloads.clear();
}

int SimulatedBoard::UnreadBytes() const {
    return impl_->line.UnreadBytes();
}

int SimulatedBoard::MalformedFrames() const {
    return impl_->malformed.load();
}

bool SimulatedBoard::WaitForPayloads(int count, int timeoutMs) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->payloadArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                          [&] { return impl_->payloads.size() >= count; });
}

std::vector<BoardScenario::Iso15693Tag> SimulatedBoard::Iso15693Tags() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->logic.Tags15693().Tags();
}

int SimulatedBoard::RegisterValue(int address) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->logic.Register(address);
}
