/*
 * Runs a site of simulated devices on one poll loop and lets callers and a text console disturb
 * them. Start encodes the factory clips, loads the devices, powers them on inside the loop and
 * adds the timer that ticks them; Stop undoes this in reverse. Public calls reach a device through
 * OnDevice, which runs a function on the loop and waits, so device state needs no lock of its own.
 * Clips changed by a device's written records are encoded on background threads, and m_shapedLock
 * guards the map they share with clip(). Control parses one command line and calls the same public
 * methods.
 */
#include "DeviceSimulator.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <thread>

#include <QFile>

#include "AlarmRules.h"
#include "DeviceProtocol.h"
#include "setwerk_records.h"
#include "DeviceFace.h"
#include "DisplayOverlay.h"
#include "InstallSettings.h"

namespace devsim {

using std::chrono::milliseconds;

namespace {
constexpr milliseconds kTick(10);  // pacing of the streams
}

DeviceSimulator::DeviceSimulator() = default;

// Stop returns at once when no loop exists, so the wait is repeated here: a background encode
// holds `this` and writes to m_shaped when it ends, and must not outlive the object.
DeviceSimulator::~DeviceSimulator()
{
    Stop();
    WaitForShapedClips();
}

// Does nothing when the simulator is not running or the index is out of range. Callers therefore
// set their result to the answer for "no such device" first and let `f` overwrite it. `f` may
// capture locals by reference, as RunSync returns only after it has run.
template <typename F> void DeviceSimulator::OnDevice(int index, F&& f) const
{
    if (!m_loop || index < 0 || index >= int(m_devices.size()))
        return;
    SimDevice* device = m_devices[size_t(index)].get();
    m_loop->RunSync([&] { f(*device); });
}

// Encodes a main and a sub clip for each channel of each device, before any device exists. clip()
// can read m_clips without a lock because it is filled before the loop starts and cleared after
// the loop has stopped.
bool DeviceSimulator::EncodeClips(const SiteSpec& site, std::string* error)
{
    m_clipSeconds = site.clipSeconds;
    struct Job {
        int device, channel, streamType;
        std::string label;
    };
    // The job list fixes the slot of each result. Two devices of 4 channels make 2 * 4 * 2 = 16
    // jobs. Labels count from 1, so device 0, channel 0, type 0 reads "DEV 1 CH 1 MAIN".
    std::vector<Job> jobs;
    for (const DeviceSpec& d : site.devices)
        for (int c = 0; c < d.totalChannels(); ++c)
            for (int t = 0; t < 2; ++t)
                jobs.push_back(Job{d.index, c, t,
                                   "DEV " + std::to_string(d.index + 1) + " CH " + std::to_string(c + 1) +
                                       (t == 0 ? " MAIN" : " SUB")});
    std::vector<std::shared_ptr<const Clip>> clips(jobs.size());
    std::vector<std::string> errors(jobs.size());
    std::atomic<size_t> next{0};
    // hardware_concurrency may return 0 when it cannot tell, hence the lower limit of 1. There are
    // never more threads than jobs, and a site without channels starts none.
    const size_t workers =
        std::min<size_t>(jobs.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            // The atomic counter hands each index to one thread. A thread writes only to its own
            // slots of `clips` and `errors`, which were sized beforehand, so no lock is needed;
            // the joins make the results visible to this thread.
            for (size_t i = next++; i < jobs.size(); i = next++) {
                const Job& j = jobs[i];
                clips[i] = EncodeClip(j.label, j.streamType == 0 ? kMainWidth : kSubWidth,
                                      j.streamType == 0 ? kMainHeight : kSubHeight, kFps,
                                      site.clipSeconds * kFps, &errors[i]);
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 0; i < jobs.size(); ++i) {
        // Failures are looked at only after all threads have joined, so the error reported is that
        // of the first failed job in list order, whichever thread failed first.
        if (!clips[i]) {
            *error = "cannot encode the clip \"" + jobs[i].label + "\": " + errors[i];
            return false;
        }
        m_clips[{jobs[i].device, jobs[i].channel, jobs[i].streamType}] = clips[i];
    }
    return true;
}

// Either the whole site runs or nothing does: a device that cannot load or power on takes the
// others down with it. The cheap family check comes before the slow encoding.
bool DeviceSimulator::Start(const SiteSpec& site, std::string* error)
{
    // A site that is already running ends here, even if the new one is then refused.
    Stop();
    for (const DeviceSpec& d : site.devices)
        if (!FamilySimulated(d.family)) {
            *error = "device " + std::to_string(d.index + 1) + " (" + d.name + "): family " +
                     std::to_string(d.family) + " is not simulated yet";
            return false;
        }
    // The derived user name is accepted only where the installation says so.
    m_derivedAddend = 0;
    if (QFile::exists(InstallSettings::filePath())) {
        const int addend = InstallSettings::value(QStringLiteral("DeviceLogin/DerivedUserAddend"), 0).toInt();
        // Only 1 to 255 count as an addend; a missing entry, a text that is no number, or 256
        // gives 0.
        m_derivedAddend = addend > 0 && addend < 256 ? addend : 0;
    }
    if (!EncodeClips(site, error))
        return false;
    // m_loop also marks the simulator as running, which OnDevice, Stop and Control test. The
    // failure path below must therefore reset it.
    m_loop = std::make_unique<devproto::PollLoop>();
    for (const DeviceSpec& d : site.devices) {
        const std::string folder = site.stateDir.empty() ? std::string() : site.stateDir + "/" + d.serial;
        // A device's index must equal its position in site.devices, because clip() uses one number
        // both as the key into m_clips and as the position in m_devices. The state folder is named
        // by serial, so two devices with the same serial would share one.
        m_devices.push_back(std::make_unique<SimDevice>(d, *this, folder));
        if (!m_devices.back()->Load(error)) {
            // The loop has not been started yet, so the devices can be dropped directly instead of
            // through RunSync.
            m_devices.clear();
            m_loop.reset();
            return false;
        }
    }
    // A separate pass, so that m_devices already holds the whole site, which is what EndpointFree
    // searches, and no device has been powered on yet.
    for (auto& d : m_devices)
        d->TakeKeptAddress();
    bool ok = true;
    m_loop->Start();
    m_loop->RunSync([&] {
        for (auto& d : m_devices)
            if (!d->PowerOn(error)) {
                *error = d->deviceSpec().name + ": " + *error;
                // Only the flag is set here. Stop runs its own work on the loop and then ends it,
                // so it has to wait until this function has returned.
                ok = false;
                return;
            }
        m_tickTimer = m_loop->AddTimer(
            kTick,
            [this] {
                // One clock reading serves all devices, so their streams are paced against the
                // same instant within a tick.
                const auto now = devproto::Clock::now();
                for (auto& d : m_devices)
                    d->Tick(now);
            },
            kTick);
    });
    if (!ok)
        Stop();
    return ok;
}

// May be called at any time; without a loop there is nothing to undo.
void DeviceSimulator::Stop()
{
    if (!m_loop)
        return;
    // The timer goes before the devices, and both inside the loop, so no tick can meet a device
    // that is being destroyed.
    m_loop->RunSync([this] {
        m_loop->CancelTimer(m_tickTimer);
        m_devices.clear();  // closes every listener and link
    });
    m_loop->Stop();
    m_loop.reset();
    // With the devices gone, the encodes still running are waited for before the maps are cleared.
    // A job that ended later would put its entry back into the emptied m_shaped.
    WaitForShapedClips();
    m_clips.clear();
    {
        const std::lock_guard<std::mutex> lock(m_shapedLock);
        m_shaped.clear();
    }
}

// Takes the futures out under the lock but waits without it: each job needs m_shapedLock to store
// its clip, so waiting with the lock held would never end. A future that was moved out is no
// longer valid, so a second call skips it.
void DeviceSimulator::WaitForShapedClips()
{
    std::vector<std::future<void>> jobs;
    {
        const std::lock_guard<std::mutex> lock(m_shapedLock);
        for (auto& entry : m_shaped)
            if (entry.second.job.valid())
                jobs.push_back(std::move(entry.second.job));
    }
    for (std::future<void>& job : jobs)
        job.wait();
}

// Hands out a copy made on the loop, since MoveDevice can change the address and port while the
// device runs. An unknown index gives a default DeviceSpec.
DeviceSpec DeviceSimulator::device(int index) const
{
    DeviceSpec deviceSpec;
    OnDevice(index, [&](SimDevice& d) { deviceSpec = d.deviceSpec(); });
    return deviceSpec;
}

std::string DeviceSimulator::Describe(int index) const
{
    std::string text;
    OnDevice(index, [&](SimDevice& d) {
        text = d.deviceSpec().name + ": " + (d.face() ? d.face()->Describe() : std::string("no face")) +
               (d.online() ? "" : " (down)");
    });
    return text;
}

DeviceObservations DeviceSimulator::Observe(int index) const
{
    DeviceObservations o;
    OnDevice(index, [&](SimDevice& d) { o = d.Observe(); });
    return o;
}

void DeviceSimulator::RefuseLogins(int index, int32_t error)
{
    OnDevice(index, [&](SimDevice& d) { d.faults().loginError = error; });
}

void DeviceSimulator::SetAnswering(int index, bool answering)
{
    OnDevice(index, [&](SimDevice& d) { d.faults().answering = answering; });
}

void DeviceSimulator::DropLinks(int index)
{
    OnDevice(index, [&](SimDevice& d) {
        if (d.face())
            d.face()->DropLinks();
    });
}

// Main and sub streams are silenced separately, as the pair of channel and stream type is the key.
// Repeating a call changes nothing.
void DeviceSimulator::SilenceStream(int index, int channel, int streamType, bool silent)
{
    OnDevice(index, [&](SimDevice& d) {
        if (silent)
            d.faults().silentStreams.insert({channel, streamType});
        else
            d.faults().silentStreams.erase({channel, streamType});
    });
}

void DeviceSimulator::StampFrames(int index, bool on)
{
    OnDevice(index, [&](SimDevice& d) { d.faults().stampFrames = on; });
}

// The flag is kept apart from the result, so any result value can be asked for. Both are set in
// one visit to the loop, so the device cannot see one without the other. A second call before the
// next write replaces the result.
void DeviceSimulator::AnswerNextWrite(int index, int32_t result)
{
    OnDevice(index, [&](SimDevice& d) {
        d.faults().failNextWrite = true;
        d.faults().nextWriteResult = result;
    });
}

// The block's pointer is passed on without a copy; it stays valid because the call waits for the
// loop. An unknown device answers kErrBadArgument.
int32_t DeviceSimulator::WriteConfig(int index, uint32_t command, int32_t channel, const std::vector<uint8_t>& block)
{
    int32_t result = devproto::kErrBadArgument;
    OnDevice(index, [&](SimDevice& d) { result = d.WriteConfig(command, channel, block.data(), block.size()); });
    return result;
}

void DeviceSimulator::RefuseNextUpgrade(int index, int32_t code)
{
    OnDevice(index, [&](SimDevice& d) { d.faults().upgradeRefusal = code; });
}

void DeviceSimulator::RaiseAlarmOnSubscribe(int index, int channel, int type)
{
    OnDevice(index, [&](SimDevice& d) {
        d.faults().alarmOnSubscribeChannel = channel;
        d.faults().alarmOnSubscribeType = type;
    });
}

void DeviceSimulator::Reboot(int index)
{
    OnDevice(index, [&](SimDevice& d) { d.Reboot(); });
}

// A port of 0 or less keeps the port the device has now. Control relies on this when PORT is left
// out, and takes a negative result as a refusal.
int32_t DeviceSimulator::MoveDevice(int index, const std::string& address, int port)
{
    int32_t result = devproto::kErrBadArgument;
    OnDevice(index, [&](SimDevice& d) { result = d.ChangeAddress(address, port > 0 ? port : d.deviceSpec().port); });
    return result;
}

void DeviceSimulator::PowerOff(int index)
{
    OnDevice(index, [&](SimDevice& d) { d.PowerOff(); });
}

// False also stands for an unknown device. The reason for a failed start goes to stderr because
// the result has no room for it.
bool DeviceSimulator::PowerOn(int index)
{
    bool ok = false;
    OnDevice(index, [&](SimDevice& d) {
        std::string error;
        ok = d.PowerOn(&error);
        if (!ok)
            std::fprintf(stderr, "devsim: %s: %s\n", d.deviceSpec().name.c_str(), error.c_str());
    });
    return ok;
}

// Pushes the alarm without asking the device's records, unlike CoverCamera and TriggerAlarmInput.
// A state of 0 begins the alarm and 1 ends it, as Control passes them.
void DeviceSimulator::RaiseAlarm(int index, int channel, int type, int state)
{
    OnDevice(index, [&](SimDevice& d) {
        if (d.online() && d.face())
            d.face()->PushAlarm(channel, type, state);
    });
}

namespace {
// True when the kept record of `command` and `channel` (read into `record`)
// is enabled and its schedule covers the local time now.
bool ArmedNow(const SimDevice& d, uint32_t command, int channel, uint32_t size, size_t enableAt, size_t scheduleAt,
              std::vector<uint8_t>* record)
{
    // A record that cannot be read counts as not armed. On success `record` stays filled for the
    // caller; TriggerAlarmInput takes the sensor byte from it and so judges by the same record
    // that was checked here.
    if (d.config().Read(command, channel, size, record) != devproto::kOk)
        return false;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DetectionArmed(*record, enableAt, scheduleAt, local);
}
}  // namespace

// The record and schedule are checked for the end of an alarm as well as for its beginning, so an
// uncovering outside the schedule is not reported. True means that a message was pushed, whichever
// of the two it was.
bool DeviceSimulator::CoverCamera(int index, int channel, bool covered)
{
    bool raised = false;
    OnDevice(index, [&](SimDevice& d) {
        if (!d.online() || !d.face())
            return;
        std::vector<uint8_t> record;
        if (!ArmedNow(d, SETWERK_CMD_SHELTER_ALARM, channel, sizeof(SHELTER_ALARM_CONFIG_INFO), kBlindEnableAt,
                      kBlindScheduleAt, &record))
            return;
        d.face()->PushAlarm(channel, kBlindAlarmType, covered ? 0 : 1);
        raised = true;
    });
    return raised;
}

// The decision is left to the device's detection object, which also keeps the alarm outputs and
// the motion state read below.
bool DeviceSimulator::LoseVideo(int index, int channel, bool lost)
{
    bool raised = false;
    OnDevice(index, [&](SimDevice& d) { raised = d.detection().LoseVideo(channel, lost); });
    return raised;
}

std::vector<DetectionWatch::Output> DeviceSimulator::AlarmOutputs(int index) const
{
    std::vector<DetectionWatch::Output> outputs;
    OnDevice(index, [&](SimDevice& d) { outputs = d.detection().AlarmOutputs(); });
    return outputs;
}

bool DeviceSimulator::InMotion(int index, int channel) const
{
    bool moving = false;
    OnDevice(index, [&](SimDevice& d) { moving = d.detection().inMotion(channel); });
    return moving;
}

bool DeviceSimulator::TriggerAlarmInput(int index, int input, bool contactClosed)
{
    bool raised = false;
    OnDevice(index, [&](SimDevice& d) {
        // Inputs count from 0: with an alarmIn of 4, inputs 0 to 3 exist. The check comes first
        // because the input number then selects the record to read.
        if (!d.online() || !d.face() || input < 0 || input >= d.deviceSpec().alarmIn)
            return;
        std::vector<uint8_t> record;
        if (!ArmedNow(d, SETWERK_CMD_ALARM_IN_LOCAL, input, sizeof(ALARM_IN_CONFIG_INFO), kLocalInputEnableAt,
                      kLocalInputScheduleAt, &record))
            return;
        const bool normallyOpen = record[kLocalInputSensorAt] == 1;
        // An alarm is the contact leaving its rest position. With the sensor byte at 1 (normally
        // open) closing begins the alarm and opening ends it; with another value opening begins it
        // and closing ends it. A normally closed input that opens: false == false, so state 0 is
        // sent.
        const bool alarming = contactClosed == normallyOpen;
        d.face()->PushAlarm(input, kLocalInputAlarmType, alarming ? 0 : 1);
        raised = true;
    });
    return raised;
}

bool DeviceSimulator::RaiseAbnormalEvent(int index, AbnormalEvent event)
{
    struct Kind {
        size_t section;
        const char* logged;
        int messageType;  // 0: none
    };
    // Indexed by the value of `event`, so the rows must stand in the order of AbnormalEvent.
    // `section` is the offset of the byte that switches the event on, and `logged` has the
    // "source,detail" form of the seeded log entries.
    static const Kind kKinds[] = {{kStorageLowAt, "StorageLowSpace,sda", kDiskFullAlarmType},
                                  {kStorageFailureAt, "StorageFailure,sda", kDiskErrorAlarmType},
                                  {kNetworkAbortAt, "NetAbort,", 0},
                                  {kIpConflictAt, "NetIPConflict,", 0}};
    const Kind& kind = kKinds[size_t(event)];
    bool raised = false;
    OnDevice(index, [&](SimDevice& d) {
        if (!d.online())
            return;
        std::vector<uint8_t> record;
        // The size check comes before the byte is read, so a record too short to hold the section
        // counts as off.
        if (d.config().Read(SETWERK_CMD_ABNORMAL_ALARM, -1, sizeof(ABNORMAL_ALARM_CONFIG_INFO), &record) ==
                devproto::kOk &&
            kind.section < record.size() && record[kind.section] != 0) {
            d.log().Add("EventStart", kind.logged, std::time(nullptr));
            // An event with message type 0 is only logged, and still counts as raised.
            if (kind.messageType != 0 && d.face())
                d.face()->PushAlarm(0, kind.messageType, 0);
            raised = true;
        }
        // Stands outside the record check: a network abort cuts the links even when the event is
        // switched off and the method returns false.
        if (event == AbnormalEvent::NetworkAbort && d.face())
            d.face()->DropLinks();
    });
    return raised;
}

// Never waits for an encode: it returns the best clip there is and starts a background job if the
// written records ask for another. It reads m_devices and the device's configuration without
// RunSync, so it belongs on the loop; a call from elsewhere would race with it. Null means that no
// factory clip has this key.
std::shared_ptr<const Clip> DeviceSimulator::clip(int device, int channel, int streamType) const
{
    auto it = m_clips.find({device, channel, streamType});
    if (it == m_clips.end() || device < 0 || device >= int(m_devices.size()))
        return it == m_clips.end() ? nullptr : it->second;
    // What the device keeps decides its picture: the shape of a written
    // encode record and the overlay of a written display record.
    const ConfigStore& config = m_devices[size_t(device)]->config();
    const Clip& factory = *it->second;
    // Starts from the factory's shape, so a device with only a display record written gets the
    // factory picture plus the overlay.
    StreamShape shape{factory.width, factory.height, factory.fps, 0};
    ClipOverlay overlay;
    const bool shaped = encode_model::WrittenShape(config, channel, streamType, &shape);
    const bool overlaid = WrittenOverlay(config, &overlay);
    if (!shaped && !overlaid)
        return it->second;
    const std::lock_guard<std::mutex> lock(m_shapedLock);
    const std::tuple<int, int, int> key{device, channel, streamType};
    ShapedClip& made = m_shaped[key];
    // An entry just created by the lookup above has no clip and so is never current.
    const bool current = made.clip && made.shape == shape && made.overlay == overlay;
    // One encode per stream at a time. If the records change again meanwhile, the running job
    // stores the shape it was started with; the next call finds that it differs and starts
    // another. The flag also protects the assignment to `job`: replacing a future of std::async
    // waits for its task, which would hang here if that task still needed the lock.
    if (!current && !made.encoding) {
        made.encoding = true;
        made.nextShape = shape;
        made.nextOverlay = overlay;
        const std::string label = "DEV " + std::to_string(device + 1) + " CH " + std::to_string(channel + 1) +
                                  (streamType == 0 ? " MAIN" : " SUB");
        // Keeps the length in seconds equal to that of the factory clip: 4 seconds at 15 frames
        // per second make 60 frames.
        const int frames = m_clipSeconds * shape.fps;
        const std::shared_ptr<const Clip> factoryClip = it->second;
        // The values are captured by copy, as the job outlives this call. std::launch::async is
        // required: a deferred task would run only when waited for, and `encoding` would stay set
        // until then.
        made.job = std::async(std::launch::async, [this, key, label, frames, shape, overlay, overlaid, factoryClip] {
            std::string error;
            std::shared_ptr<const Clip> clip = EncodeClip(label, shape.width, shape.height, shape.fps, frames,
                                                          &error, shape.kbps, overlaid ? &overlay : nullptr);
            if (!clip)
                std::fprintf(stderr, "halvex-devsim: cannot encode a %dx%d clip: %s\n", shape.width,
                             shape.height, error.c_str());
            // The lock is taken only after the slow encode, so clip() is not held up by it.
            const std::lock_guard<std::mutex> done(m_shapedLock);
            ShapedClip& entry = m_shaped[key];
            entry.encoding = false;
            // A failed encode keeps the clip before (or the factory's); only another shape tries again.
            entry.shape = shape;
            entry.overlay = overlay;
            // With a null clip the entry could never be current, and each later call would start
            // the same failing encode again; the factory clip fills the gap.
            if (clip)
                entry.clip = std::move(clip);
            else if (!entry.clip)
                entry.clip = factoryClip;
        });
    }
    // While an encode runs this is the previous clip, or the factory's the first time.
    return made.clip ? made.clip : it->second;
}

// Compares the addresses in the specs, whether or not a device is online, so one that is powered
// off keeps its endpoint. `exceptDevice` lets a device ask about its own.
bool DeviceSimulator::EndpointFree(const std::string& address, int port, int exceptDevice) const
{
    for (const auto& d : m_devices)
        if (d->deviceSpec().index != exceptDevice && d->deviceSpec().address == address && d->deviceSpec().port == port)
            return false;
    return true;
}

// Needs a running loop, which Control checks beforehand. The first device that matches in any of
// the three ways wins, so a serial "2" on device 1 hides device number 2. Numbers are compared as
// text: "1" matches, "01" does not. Returns the position from 0, or -1.
int DeviceSimulator::FindDevice(const std::string& name) const
{
    int found = -1;
    m_loop->RunSync([&] {
        for (size_t i = 0; i < m_devices.size() && found < 0; ++i) {
            const DeviceSpec& s = m_devices[i]->deviceSpec();
            if (name == std::to_string(i + 1) || name == s.serial || name == s.address)
                found = int(i);
        }
    });
    return found;
}

// Writes one line per channel, with parts such as ", presets 1 2, tour 1/5s 2/10s, running at
// point 2". Channels are printed by their key, while the tour point counts from 1, so a tourIndex
// of 1 reads as point 2. A negative `moving` means that the channel stands still.
std::string DeviceSimulator::DescribePtz(const DeviceObservations& o)
{
    std::ostringstream out;
    for (const auto& entry : o.ptzChannels) {
        const PtzChannelView& c = entry.second;
        out << "channel " << entry.first << ": pan " << c.position.pan << " tilt " << c.position.tilt << " zoom "
            << c.position.zoom << " focus " << c.position.focus << " iris " << c.position.iris;
        if (c.moving >= 0)
            out << ", moving " << c.moving << " at speed " << c.speed;
        out << ", presets";
        for (const auto& preset : c.presets)
            out << " " << preset.first;
        out << ", tour";
        for (const PtzTourPoint& point : c.tour)
            out << " " << point.preset << "/" << point.dwellSeconds << "s";
        if (c.touring)
            out << ", running at point " << c.tourIndex + 1;
        out << "\n";
    }
    return out.str();
}

// Answers with text whose last line begins with "ok", or with a line that begins with "error:"; a
// blank line gets an empty answer. Help works without a running simulator; all other verbs need
// one.
std::string DeviceSimulator::Control(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.empty())
        return "";
    const std::string& verb = words[0];
    if (verb == "help")
        return "list | status DEV | refuse-login DEV ERROR (0 accepts again) | answer DEV on|off | drop DEV |\n"
               "silence DEV CHANNEL main|sub on|off | next-write DEV RESULT | refuse-upgrade DEV CODE |\n"
               "reboot DEV | power DEV on|off | alarm DEV CHANNEL TYPE begin|end | stamp DEV on|off | ptz DEV |\n"
               "cover DEV CHANNEL begin|end (a blind-detection alarm, as the device's record and schedule allow)\n"
               "input DEV INPUT closed|open (an alarm input's contact; alarms as its record, sensor and schedule allow)\n"
               "event DEV disk-full|disk-error|network-abort|ip-conflict (reported as the abnormal-event record allows;\n"
               "  network-abort also drops the device's links)\n"
               "move DEV ADDRESS [PORT] (the device moves there, as a network change makes it; loopback only)\n"
               "video-loss DEV CHANNEL begin|end (the channel's signal goes and comes back; the video-loss alarm\n"
               "  as the device's record and schedule allow) | outputs DEV (alarm outputs: mode and state)\n"
               "(DEV: number from 1, serial or address)\nok\n";
    if (!m_loop)
        return "error: the simulator is not running\n";
    if (verb == "list") {
        std::string out;
        for (int i = 0; i < deviceCount(); ++i)
            out += std::to_string(i + 1) + " " + Describe(i) + "\n";
        return out + "ok\n";
    }
    if (words.size() < 2)
        return "error: " + verb + " needs a device (try help)\n";
    // The device is looked up before the verb is judged, so a misspelt verb with an unknown device
    // reports the device.
    const int dev = FindDevice(words[1]);
    if (dev < 0)
        return "error: no device " + words[1] + "\n";
    auto number = [&](size_t i, int* out) {
        if (i >= words.size())
            return false;
        try {
            size_t used = 0;
            *out = std::stoi(words[i], &used);
            // stoi stops at the first character that is no digit, so the count of used characters
            // rejects "12x" (2 of 3). It throws for a word without digits and for a number too
            // large for int.
            return used == words[i].size();
        } catch (...) {
            return false;
        }
    };
    auto onOff = [&](size_t i, bool* out) {
        if (i >= words.size() || (words[i] != "on" && words[i] != "off"))
            return false;
        *out = words[i] == "on";
        return true;
    };
    // The conditions below also parse: number and onOff store into these while they test. A wrong
    // word count or value makes the branch fail, and the line falls through to the "cannot read"
    // answer at the end. Channel and input numbers are passed on as typed, so 0 is the first.
    int a = 0, b = 0;
    bool flag = false;
    if (verb == "status" && words.size() == 2) {
        // Observe and Describe visit the loop separately, so the first line of the answer may be
        // slightly newer than the counters.
        const DeviceObservations o = Observe(dev);
        std::ostringstream out;
        out << Describe(dev) << "\n"
            << "online " << o.online << ", links " << o.linksNow << ", live streams " << o.liveStreamsNow
            << ", alarm listeners " << o.alarmListenersNow << ", logins " << o.loginsAccepted << "/"
            << o.loginAttempts << ", reboots " << o.reboots << ", upgrades " << o.upgrades
            << ", config writes " << o.configWrites << ", version " << o.version << "\nok\n";
        return out.str();
    }
    if (verb == "ptz" && words.size() == 2)
        return DescribePtz(Observe(dev)) + "ok\n";
    if (verb == "outputs" && words.size() == 2) {
        static const char* const kModes[] = {"auto", "manual", "closed"};
        std::ostringstream out;
        const std::vector<DetectionWatch::Output> outputs = AlarmOutputs(dev);
        for (size_t k = 0; k < outputs.size(); ++k)
            out << "output " << k + 1 << ": "
                << (outputs[k].mode >= 0 && outputs[k].mode <= 2 ? kModes[outputs[k].mode] : "unknown") << ", "
                << (outputs[k].on ? "on" : "off") << "\n";
        return out.str() + "ok\n";
    }
    if (verb == "refuse-login" && words.size() == 3 && number(2, &a)) {
        RefuseLogins(dev, a);
    } else if (verb == "answer" && words.size() == 3 && onOff(2, &flag)) {
        SetAnswering(dev, flag);
    } else if (verb == "drop" && words.size() == 2) {
        DropLinks(dev);
    } else if (verb == "silence" && words.size() == 5 && number(2, &a) &&
               (words[3] == "main" || words[3] == "sub") && onOff(4, &flag)) {
        SilenceStream(dev, a, words[3] == "main" ? 0 : 1, flag);
    } else if (verb == "stamp" && words.size() == 3 && onOff(2, &flag)) {
        StampFrames(dev, flag);
    } else if (verb == "next-write" && words.size() == 3 && number(2, &a)) {
        AnswerNextWrite(dev, a);
    } else if (verb == "refuse-upgrade" && words.size() == 3 && number(2, &a)) {
        RefuseNextUpgrade(dev, a);
    } else if (verb == "move" && (words.size() == 3 || (words.size() == 4 && number(3, &a)))) {
        if (MoveDevice(dev, words[2], words.size() == 4 ? a : 0) < 0)
            return "error: the device cannot move to " + words[2] + " (loopback only, a free address and port)\n";
    } else if (verb == "reboot" && words.size() == 2) {
        Reboot(dev);
    } else if (verb == "power" && words.size() == 3 && onOff(2, &flag)) {
        if (!flag)
            PowerOff(dev);
        else if (!PowerOn(dev))
            return "error: the device cannot listen\n";
    } else if (verb == "alarm" && words.size() == 5 && number(2, &a) && number(3, &b) &&
               (words[4] == "begin" || words[4] == "end")) {
        RaiseAlarm(dev, a, b, words[4] == "begin" ? 0 : 1);
    } else if (verb == "cover" && words.size() == 4 && number(2, &a) && (words[3] == "begin" || words[3] == "end")) {
        // A device that stays quiet because of its record has behaved correctly, so the answer is
        // still "ok", with the reason. The verbs below do the same.
        if (!CoverCamera(dev, a, words[3] == "begin"))
            return "ok (blind detection is off or outside its schedule: nothing reported)\n";
    } else if (verb == "video-loss" && words.size() == 4 && number(2, &a) &&
               (words[3] == "begin" || words[3] == "end")) {
        if (!LoseVideo(dev, a, words[3] == "begin"))
            return "ok (video-loss alarms are off or outside their schedule: nothing reported)\n";
    } else if (verb == "input" && words.size() == 4 && number(2, &a) && (words[3] == "closed" || words[3] == "open")) {
        if (!TriggerAlarmInput(dev, a, words[3] == "closed"))
            return "ok (the alarm input is off, absent or outside its schedule: nothing reported)\n";
    } else if (verb == "event" && words.size() == 3) {
        static const std::map<std::string, AbnormalEvent> kEvents{{"disk-full", AbnormalEvent::DiskFull},
                                                                  {"disk-error", AbnormalEvent::DiskError},
                                                                  {"network-abort", AbnormalEvent::NetworkAbort},
                                                                  {"ip-conflict", AbnormalEvent::IpConflict}};
        const auto it = kEvents.find(words[2]);
        if (it == kEvents.end())
            return "error: cannot read \"" + line + "\" (try help)\n";
        if (!RaiseAbnormalEvent(dev, it->second))
            return "ok (the event is off in the device's record: nothing reported)\n";
    } else {
        return "error: cannot read \"" + line + "\" (try help)\n";
    }
    return "ok\n";
}

}  // namespace devsim
