#pragma once
// CSqlPtzManager: the operator's PTZ presets and tour points, kept in
// "ptzs.db" of the operator's folder so that the PTZ panel's pages can list
// what the operator set on each camera (the presets and the tour themselves
// live on the camera). One program-wide store; the statements are fixed
// texts with bound values. Each thread runs its statements on its own
// connection to the file.

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

class SqliteConnections;

// One row of the store in memory.
struct Tessel_PTZPresetInfo {
    int32_t id;               // the row's id (tour rows read into a PtzInfoList)
    int32_t DeviceID;
    int32_t ChannelID;
    int32_t PtzType;          // 0 preset, 1 tour point
    int32_t PtzPresetNo;      // from 0; the camera's preset number is PtzPresetNo + 1
    int32_t Time;             // dwell time in seconds; -1 for a preset
    char PtzPresetName[64];   // local 8-bit, at most 63 bytes and a zero
};
static_assert(sizeof(Tessel_PTZPresetInfo) == 88, "PTZ row layout");
static_assert(offsetof(Tessel_PTZPresetInfo, PtzPresetNo) == 16, "PTZ row layout");
static_assert(offsetof(Tessel_PTZPresetInfo, PtzPresetName) == 24, "PTZ row layout");

// The rows of one device, as many as fit.
struct PtzInfoList {
    static constexpr int kCapacity = 255;
    int32_t count;
    Tessel_PTZPresetInfo rows[kCapacity];
};

Q_DECLARE_METATYPE(Tessel_PTZPresetInfo)

class CSqlPtzManager : public QObject {
    Q_OBJECT
public:
    enum Type { kPreset = 0, kTourPoint = 1 };

    // The store of the logged-in operator, opened on first use.
    static CSqlPtzManager* instance();
    // Closes the store (the program's end; a later instance() opens the
    // store of the operator logged in then).
    static void destroyInstance();

    // 1 when the database is open, -2 when it cannot be opened (the operator
    // is told once; the store then reads nothing and stores nothing).
    int openDatabase();
    bool isOpen() const { return m_open; }
    QString filePath() const;

    // Emits queryPtzInfoResult for every row of the device, in id order.
    void queryPtzInfo(long device, int type);
    // The first preset of the device with that number (type 0 only).
    bool findPreset(long device, int type, int presetNo, Tessel_PTZPresetInfo* out);
    // Appends the device's rows to *out (at most its capacity); false for a
    // type other than 0 and 1.
    bool queryPtzInfoList(long device, int type, PtzInfoList* out);
    // Type 0 stores a preset (a stored number gets the new name), type 1
    // appends a tour point.
    void savePtzInfo(Tessel_PTZPresetInfo info);
    // Type 0: the device's preset presetNo. Type 1: presetNo -1 the device's
    // whole tour, id -1 every point of the preset, else the one row id.
    void deletePtzInfo(long device, int id, int type, int presetNo);

signals:
    void queryPtzInfoResult(Tessel_PTZPresetInfo info);

private:
    explicit CSqlPtzManager(QObject* parent = nullptr);
    ~CSqlPtzManager() override;

    template <typename F> void forEachRow(long device, int type, F&& f);

    std::unique_ptr<SqliteConnections> m_connections;
    bool m_open = false;
};
