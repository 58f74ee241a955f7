// The operator's device list file, as damaged or edited on disk: the input
// is the whole file. It loads or is refused with -102, and a refused file is
// never written over (it stays as it was, with its copy kept beside it).
// What loads survives two round trips, record by record: the document saved
// back as it stands, and the records written anew through AddDevice into a
// fresh list (unchanged where their texts are UTF-8).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QFile>
#include <QTextCodec>

#include "FixedText.h"
#include "FuzzFiles.h"
#include "XMLDeviceInfo.h"

namespace {

struct ReadBack {
    int globalResult = 0;
    int globalId = 0;
    std::vector<Tessel_DeviceInfo> devices;
};

ReadBack ReadAll(XMLDeviceInfo& list)
{
    ReadBack out;
    out.globalResult = list.ReadGlobalID(&out.globalId);
    Tessel_DeviceInfo record;
    for (int r = list.GetFirstDevice(&record); r == XMLDeviceInfo::kOk;
         r = list.GetNextDevice(&record))
        out.devices.push_back(record);
    return out;
}

bool SameRecord(const Tessel_DeviceInfo& a, const Tessel_DeviceInfo& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameNumbers(const Tessel_DeviceInfo& a, const Tessel_DeviceInfo& b)
{
    return a.ID == b.ID && a.Port == b.Port && a.Channel == b.Channel &&
           a.DigitChannel == b.DigitChannel && a.AlarmChannel == b.AlarmChannel &&
           a.DevFac == b.DevFac && a.DevType == b.DevType && a.OrgID == b.OrgID &&
           std::memcmp(a.PassWord, b.PassWord, sizeof a.PassWord) == 0;
}

template <size_t N>
bool IsUtf8(const char (&field)[N])
{
    const QByteArray text = FieldText(field);
    QTextCodec::ConverterState state;
    QTextCodec::codecForMib(106)->toUnicode(text.constData(), text.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

bool TextsAreUtf8(const Tessel_DeviceInfo& d)
{
    return IsUtf8(d.Clound) && IsUtf8(d.MAC) && IsUtf8(d.DevName) && IsUtf8(d.Adress) &&
           IsUtf8(d.UserName);
}

// Adds the records to a fresh list, lets it save and reads the file back.
ReadBack WriteAnew(const std::vector<Tessel_DeviceInfo>& devices)
{
    const QByteArray fresh = fuzzfiles::Scratch().Path("written.xml");
    QFile::remove(QFile::decodeName(fresh));
    {
        XMLDeviceInfo list;
        FUZZ_CHECK(list.Load(fresh.constData()) == XMLDeviceInfo::kLoadFailed);
        for (Tessel_DeviceInfo record : devices)
            FUZZ_CHECK(list.AddDevice(&record));
    }
    XMLDeviceInfo written;
    FUZZ_CHECK(written.Load(fresh.constData()) == XMLDeviceInfo::kOk);
    const ReadBack back = ReadAll(written);
    FUZZ_CHECK(back.globalResult == XMLDeviceInfo::kOk);
    FUZZ_CHECK(back.globalId == int(devices.size()) + 1);
    FUZZ_CHECK(back.devices.size() == devices.size());
    for (const Tessel_DeviceInfo& device : back.devices) {
        if (device.Clound[0] != '\0')
            FUZZ_CHECK(written.HasCloudID(FieldText(device.Clound).constData()));
    }
    return back;
}

QByteArray FileBytes(const QByteArray& path)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::Scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray path = fuzzfiles::Scratch().Write("devices.xml", data, size);
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    ReadBack first;
    int loaded = 0;
    {
        XMLDeviceInfo list;
        loaded = list.Load(path.constData());
        FUZZ_CHECK(loaded == XMLDeviceInfo::kOk || loaded == XMLDeviceInfo::kLoadFailed);
        if (loaded == XMLDeviceInfo::kOk) {
            first = ReadAll(list);
            if (first.globalResult == XMLDeviceInfo::kOk)
                FUZZ_CHECK(list.NextId() == first.globalId);
        } else {
            Tessel_DeviceInfo record;
            FUZZ_CHECK(list.GetFirstDevice(&record) == XMLDeviceInfo::kNotFound);
            if (size > 0)
                FUZZ_CHECK(FileBytes(path + ".unreadable") == input);
        }
    }  // destruction saves the document
    if (loaded != XMLDeviceInfo::kOk) {
        FUZZ_CHECK(FileBytes(path) == input);  // a refused file is never written over
    } else {
        XMLDeviceInfo again;
        FUZZ_CHECK(again.Load(path.constData()) == XMLDeviceInfo::kOk);
        const ReadBack second = ReadAll(again);
        FUZZ_CHECK(second.globalResult == first.globalResult);
        FUZZ_CHECK(second.globalId == first.globalId);
        FUZZ_CHECK(second.devices.size() == first.devices.size());
        for (size_t i = 0; i < first.devices.size(); ++i)
            FUZZ_CHECK(SameRecord(second.devices[i], first.devices[i]));
    }

    if (!first.devices.empty()) {
        // The records written anew come back with the identifiers given, as
        // they were where their texts are UTF-8; other texts are mended once,
        // and what was mended is then stable.
        const ReadBack back = WriteAnew(first.devices);
        for (size_t i = 0; i < first.devices.size(); ++i) {
            Tessel_DeviceInfo expected = first.devices[i];
            expected.ID = int32_t(i + 1);
            if (TextsAreUtf8(expected)) {
                FUZZ_CHECK(SameRecord(back.devices[i], expected));
            } else {
                FUZZ_CHECK(TextsAreUtf8(back.devices[i]));
                FUZZ_CHECK(SameNumbers(back.devices[i], expected));
            }
        }
        const ReadBack twice = WriteAnew(back.devices);
        for (size_t i = 0; i < back.devices.size(); ++i)
            FUZZ_CHECK(SameRecord(twice.devices[i], back.devices[i]));
    }
    fuzzfiles::Scratch().Empty();
    return 0;
}
