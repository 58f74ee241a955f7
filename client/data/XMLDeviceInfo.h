#pragma once
// The operator's device list file "devices.xml": an XML document held in
// memory, changed by the data center and written at every change (a
// temporary file renamed over the list, so a crash never leaves it half
// written), and once more when the object is destroyed. A write that fails
// (a missing folder, a full disk) is tried again by a thread of its own 30
// ticks (seconds) later, or at the next change.
//
//   <DeviceInfo>
//       <GlobalID ID="next identifier" />
//       <Device ID=".." Clound=".." MAC=".." DevName=".." Adress=".." Port=".."
//               UserName=".." PassWord="encoded" Channel=".." DigitChannel=".."
//               AlarmChannel=".." DevFac=".." DevType=".." OrgID=".." />
//   </DeviceInfo>
//
// One mutex guards the document, the cursor and the file name; every
// operation may be called from any thread.

#include <atomic>
#include <memory>
#include <mutex>

#include <QByteArray>
#include <QThread>

#include "TesselTypes.h"
#include "ThreadExitFence.h"
#include "XmlFiles.h"

class TiXmlDocument;
class TiXmlElement;

class XMLDeviceInfo : public QThread {
public:
    // Paces the writer thread. The default waits one second, or less when
    // Wake is called; tests step it by hand.
    class Pace {
    public:
        virtual ~Pace() = default;
        // Blocks until the next tick is due or Wake was called.
        virtual void WaitForTick() = 0;
        // Ends the current wait at once (used by Stop).
        virtual void Wake() = 0;
    };

    // Ticks between a failed write and the next try.
    static constexpr int kTicksPerSave = 30;

    // Result codes.
    static constexpr int kOk = XML_OK;
    static constexpr int kNotFound = XML_NOT_FOUND;
    static constexpr int kNullName = XML_NULL_NAME;
    static constexpr int kLoadFailed = XML_LOAD_FAILED;
    static constexpr int kMissingAttribute = XML_MISSING_ATTRIBUTE;

    explicit XMLDeviceInfo(std::unique_ptr<Pace> pace = nullptr);
    ~XMLDeviceInfo() override;  // stops the thread, then writes the document

    // Binds the file and reads it: 0, -101 for a null name, -102 when it
    // cannot be read or parsed (the document is then empty; an unparsable
    // file is kept beside as "<name>.unreadable").
    int Load(const char* fileName);
    // The "GlobalID" identifier; on success it also becomes the next identifier.
    int ReadGlobalID(int* id);

    // Reads the first / next "Device" into a zeroed record: 0 (also for a
    // partly filled record whose element lacks a required attribute), -1 when
    // there is none.
    int GetFirstDevice(Tessel_DeviceInfo* record);
    int GetNextDevice(Tessel_DeviceInfo* record);
    // True when a readable "Device" has exactly this "Clound".
    bool HasCloudID(const char* cloud);

    // Each change is written to the file before it returns (when a file is bound).
    // Gives the record the next identifier and appends it. False for a null record.
    bool AddDevice(Tessel_DeviceInfo* record);
    // Rewrites the device with that identifier; false when unknown or null.
    bool UpdateDevice(int32_t id, const Tessel_DeviceInfo* record);
    // 0, or -1 when the document or the device is missing.
    int RemoveDevice(int32_t id);

    // Sets the stop flag and joins the writer thread.
    void Stop();

    // For tests and diagnostics.
    bool IsDirty() const { return m_dirty.load(); }
    int32_t NextId();

protected:
    void run() override;

private:
    int ReadDeviceLocked(const TiXmlElement& element, Tessel_DeviceInfo* record) const;
    TiXmlElement* FindDeviceLocked(int32_t id) const;
    TiXmlElement* RootLocked() const;
    void WriteDeviceLocked(TiXmlElement* element, const Tessel_DeviceInfo& record) const;
    // Marks the document changed and writes it.
    void ChangedLocked();
    bool SaveLocked();

    mutable std::mutex m_mutex;
    QByteArray m_fileName;
    int32_t m_nextId = 1;
    std::unique_ptr<TiXmlDocument> m_document;
    TiXmlElement* m_cursor = nullptr;
    std::atomic<bool> m_stop{false};
    ThreadExitFence m_exitFence;  // orders the writer's last save before deletion
    std::atomic<bool> m_dirty{false};
    std::unique_ptr<Pace> m_pace;
};
