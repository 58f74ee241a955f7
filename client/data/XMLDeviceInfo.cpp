#include "XMLDeviceInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <condition_variable>
#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <tinyxml.h>

#include "FixedText.h"
#include "PasswordCodec.h"
#include "XmlFiles.h"

namespace {

const char kRootName[] = "DeviceInfo";
const char kGlobalIdName[] = "GlobalID";
const char kDeviceName[] = "Device";

// The attributes a "Device" must carry to be read, in the order they are read.
const char* const kRequiredNumbers[] = {"ID",           "Port",   "Channel", "DigitChannel",
                                        "AlarmChannel", "DevFac", "DevType", "OrgID"};

// Waits up to one second per tick; Wake ends the wait early.
class SecondPace : public XMLDeviceInfo::Pace {
public:
    void WaitForTick() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_condition.wait_for(lock, std::chrono::seconds(1), [this] { return m_woken; });
        m_woken = false;
    }
    void Wake() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
        m_condition.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_woken = false;
};

bool HasRequiredAttributes(const TiXmlElement& element)
{
    for (const char* name : kRequiredNumbers) {
        if (!element.Attribute(name))
            return false;
    }
    return true;
}

QByteArray TextAttribute(const TiXmlElement& element, const char* name)
{
    const char* text = element.Attribute(name);
    return text ? QByteArray(text) : QByteArray();
}

// A record's text as the file keeps it: UTF-8, as the file declares, with a
// byte sequence that is not UTF-8 turned into U+FFFD and the result cut to the
// field again. Written raw, a text ending in part of a character makes the
// XML reader run past the closing quote, and the whole list would no longer
// load.
template <size_t N>
QByteArray StoredText(const char (&field)[N])
{
    return CutText(QString::fromUtf8(FieldText(field)).toUtf8(), int(N));
}

// Gives the document the one declaration the library writes, first. The
// list is read as UTF-8 whatever it declares, so it is written declared so;
// and the XML library prints a declaration's values unescaped, so one read
// from a damaged file (a quote inside a value) would make the saved list
// unreadable.
void DeclareUtf8(TiXmlDocument* document)
{
    for (TiXmlNode* node = document->FirstChild(); node;) {
        TiXmlNode* next = node->NextSibling();
        if (node->ToDeclaration())
            document->RemoveChild(node);
        node = next;
    }
    const TiXmlDeclaration declaration("1.0", "UTF-8", "");
    if (document->FirstChild())
        document->InsertBeforeChild(document->FirstChild(), declaration);
    else
        document->InsertEndChild(declaration);
}

// Prints the document with the XML library's printer into a file beside the
// target and renames it over the target, so a failed write never leaves a
// half-written list behind.
bool WriteDocumentFile(const TiXmlDocument& document, const QByteArray& fileName)
{
    const QByteArray temporary = fileName + ".saving";
    // The list holds credentials: the file is owner-only from its creation.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0)
        ::fchmod(fd, 0600);
    FILE* file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!file) {
        if (fd >= 0)
            ::close(fd);
        std::fprintf(stderr, "device list: cannot write %s: %s\n", temporary.constData(),
                     std::strerror(errno));
        return false;
    }
    bool written = document.SaveFile(file);
    written = std::fflush(file) == 0 && written;
    written = ::fsync(fileno(file)) == 0 && written;
    const int savedErrno = errno;
    written = std::fclose(file) == 0 && written;
    if (written && std::rename(temporary.constData(), fileName.constData()) == 0)
        return true;
    std::fprintf(stderr, "device list: cannot write %s: %s\n", fileName.constData(),
                 std::strerror(written ? errno : savedErrno));
    std::remove(temporary.constData());
    return false;
}

}  // namespace

XMLDeviceInfo::XMLDeviceInfo(std::unique_ptr<Pace> pace)
    : m_pace(pace ? std::move(pace) : std::make_unique<SecondPace>())
{
}

XMLDeviceInfo::~XMLDeviceInfo()
{
    Stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_document && !m_fileName.isEmpty())
        SaveLocked();
    m_cursor = nullptr;
    m_document.reset();
}

int XMLDeviceInfo::Load(const char* fileName)
{
    if (!fileName)
        return kNullName;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Changes still waiting for the previous file go there first.
    if (m_dirty && m_document && !m_fileName.isEmpty())
        SaveLocked();
    m_fileName = fileName;
    m_document = std::make_unique<TiXmlDocument>();
    m_cursor = nullptr;
    m_dirty = false;
    if (LoadXmlDocumentAsUtf8(fileName, m_document.get()) == XML_OK) {
        DeclareUtf8(m_document.get());
        return kOk;
    }

    const QFileInfo info(QFile::decodeName(m_fileName));
    if (info.exists() && info.size() > 0) {
        // The next save replaces the file; keep what could not be read.
        const QString keep = info.filePath() + QStringLiteral(".unreadable");
        QFile::remove(keep);
        QFile::copy(info.filePath(), keep);
        std::fprintf(stderr, "device list: %s is not readable (%s); kept as %s\n", fileName,
                     m_document->ErrorDesc(), QFile::encodeName(keep).constData());
    }
    m_document->Clear();
    return kLoadFailed;
}

int XMLDeviceInfo::ReadGlobalID(int* id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const TiXmlElement* root = RootLocked();
    const TiXmlElement* global = root ? root->FirstChildElement(kGlobalIdName) : nullptr;
    if (!global)
        return kNotFound;
    int32_t value = 0;
    if (!ReadIntAttribute(*global, "ID", &value))
        return kMissingAttribute;
    if (id)
        *id = value;
    m_nextId = value;
    return kOk;
}

int XMLDeviceInfo::GetFirstDevice(Tessel_DeviceInfo* record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cursor = nullptr;
    const TiXmlElement* root = RootLocked();
    TiXmlElement* first = root ? const_cast<TiXmlElement*>(root->FirstChildElement(kDeviceName))
                               : nullptr;
    if (!first || !record)
        return kNotFound;
    ReadDeviceLocked(*first, record);
    m_cursor = first->NextSiblingElement(kDeviceName);
    return kOk;
}

int XMLDeviceInfo::GetNextDevice(Tessel_DeviceInfo* record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_cursor || !record)
        return kNotFound;
    ReadDeviceLocked(*m_cursor, record);
    m_cursor = m_cursor->NextSiblingElement(kDeviceName);
    return kOk;
}

bool XMLDeviceInfo::HasCloudID(const char* cloud)
{
    if (!cloud)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    const TiXmlElement* root = RootLocked();
    if (!root)
        return false;
    for (const TiXmlElement* device = root->FirstChildElement(kDeviceName); device;
         device = device->NextSiblingElement(kDeviceName)) {
        const char* value = device->Attribute("Clound");
        if (value && HasRequiredAttributes(*device) && std::strcmp(value, cloud) == 0)
            return true;
    }
    return false;
}

bool XMLDeviceInfo::AddDevice(Tessel_DeviceInfo* record)
{
    if (!record)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_document)
        m_document = std::make_unique<TiXmlDocument>();
    record->ID = m_nextId++;

    TiXmlElement* root = RootLocked();
    const bool newRoot = !root;
    if (newRoot) {
        DeclareUtf8(m_document.get());
        root = new TiXmlElement(kRootName);
        auto* global = new TiXmlElement(kGlobalIdName);
        global->SetAttribute("ID", m_nextId);
        root->LinkEndChild(global);
    }

    auto* device = new TiXmlElement(kDeviceName);
    WriteDeviceLocked(device, *record);
    root->LinkEndChild(device);
    if (newRoot) {
        m_document->LinkEndChild(root);
    } else {
        TiXmlElement* global = root->FirstChildElement(kGlobalIdName);
        if (!global) {
            global = new TiXmlElement(kGlobalIdName);
            root->LinkEndChild(global);
        }
        global->SetAttribute("ID", m_nextId);
    }
    ChangedLocked();
    return true;
}

bool XMLDeviceInfo::UpdateDevice(int32_t id, const Tessel_DeviceInfo* record)
{
    if (!record)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    TiXmlElement* device = FindDeviceLocked(id);
    if (!device)
        return false;
    WriteDeviceLocked(device, *record);
    ChangedLocked();
    return true;
}

int XMLDeviceInfo::RemoveDevice(int32_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    TiXmlElement* root = RootLocked();
    TiXmlElement* device = root ? FindDeviceLocked(id) : nullptr;
    if (!device)
        return kNotFound;
    if (m_cursor == device)
        m_cursor = device->NextSiblingElement(kDeviceName);
    root->RemoveChild(device);
    ChangedLocked();
    return kOk;
}

void XMLDeviceInfo::Stop()
{
    m_stop = true;
    m_pace->Wake();
    if (wait() && isFinished())
        m_exitFence.Joined();
    m_stop = false;
}

int32_t XMLDeviceInfo::NextId()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nextId;
}

void XMLDeviceInfo::run()
{
    int ticks = 0;
    for (;;) {
        // Only a list whose write failed is still dirty here.
        if (!m_dirty) {
            ticks = 0;
        } else if (++ticks >= kTicksPerSave) {
            ticks = 0;
            std::lock_guard<std::mutex> lock(m_mutex);
            SaveLocked();
        }
        m_pace->WaitForTick();
        if (m_stop)
            break;
    }
    m_exitFence.Leave();
}

int XMLDeviceInfo::ReadDeviceLocked(const TiXmlElement& element, Tessel_DeviceInfo* record) const
{
    std::memset(record, 0, sizeof(*record));
    const char* id = element.Attribute("ID");
    if (!id)
        return kMissingAttribute;
    record->ID = int32_t(ParseUnsignedDecimal(id));
    struct Number {
        const char* name;
        int32_t* field;
    };
    const Number numbers[] = {
        {"Port", &record->Port},
        {"Channel", &record->Channel},
        {"DigitChannel", &record->DigitChannel},
        {"AlarmChannel", &record->AlarmChannel},
        {"DevFac", &record->DevFac},
        {"DevType", &record->DevType},
    };
    for (const Number& number : numbers) {
        if (!ReadIntAttribute(element, number.name, number.field))
            return kMissingAttribute;
    }
    const char* org = element.Attribute("OrgID");
    if (!org)
        return kMissingAttribute;
    record->OrgID = int32_t(ParseUnsignedDecimal(org));

    SetFieldText(record->Clound, TextAttribute(element, "Clound"));
    SetFieldText(record->DevName, TextAttribute(element, "DevName"));
    SetFieldText(record->Adress, TextAttribute(element, "Adress"));
    SetFieldText(record->MAC, TextAttribute(element, "MAC"));
    SetFieldText(record->UserName, TextAttribute(element, "UserName"));
    // Lists written with clear passwords still load: what does not decode is the password.
    const QByteArray stored = TextAttribute(element, "PassWord");
    QByteArray clear;
    SetFieldText(record->PassWord, DecodePassword(stored, &clear) ? clear : stored);
    return kOk;
}

TiXmlElement* XMLDeviceInfo::FindDeviceLocked(int32_t id) const
{
    TiXmlElement* root = RootLocked();
    if (!root)
        return nullptr;
    for (TiXmlElement* device = root->FirstChildElement(kDeviceName); device;
         device = device->NextSiblingElement(kDeviceName)) {
        if (HasRequiredAttributes(*device) &&
            int32_t(ParseUnsignedDecimal(device->Attribute("ID"))) == id)
            return device;
    }
    return nullptr;
}

TiXmlElement* XMLDeviceInfo::RootLocked() const
{
    return m_document ? m_document->FirstChildElement(kRootName) : nullptr;
}

void XMLDeviceInfo::WriteDeviceLocked(TiXmlElement* element, const Tessel_DeviceInfo& record) const
{
    const auto unsignedText = [](int32_t value) { return QByteArray::number(uint32_t(value)); };
    const auto set = [element](const char* name, const QByteArray& value) {
        element->SetAttribute(name, value.constData());
    };
    set("ID", unsignedText(record.ID));
    set("Clound", StoredText(record.Clound));
    set("MAC", StoredText(record.MAC));
    set("DevName", StoredText(record.DevName));
    set("Adress", StoredText(record.Adress));
    set("Port", QByteArray::number(record.Port));
    set("UserName", StoredText(record.UserName));
    set("PassWord", EncodePassword(FieldText(record.PassWord)));
    set("Channel", QByteArray::number(record.Channel));
    set("DigitChannel", QByteArray::number(record.DigitChannel));
    set("AlarmChannel", QByteArray::number(record.AlarmChannel));
    set("DevFac", QByteArray::number(record.DevFac));
    set("DevType", QByteArray::number(record.DevType));
    set("OrgID", unsignedText(record.OrgID));
}

void XMLDeviceInfo::ChangedLocked()
{
    // Written at once: a device added, edited or removed just before a crash
    // or a power cut is not lost. A save that fails is retried by the writer.
    m_dirty = true;
    SaveLocked();
}

bool XMLDeviceInfo::SaveLocked()
{
    if (!m_document || m_fileName.isEmpty())
        return false;
    // A document that never held anything (missing or unreadable file, no
    // change since) is not written over the file.
    if (m_document->NoChildren()) {
        m_dirty = false;
        return true;
    }
    if (!WriteDocumentFile(*m_document, m_fileName))
        return false;  // still dirty: retried at the next 30-tick mark
    m_dirty = false;
    return true;
}
