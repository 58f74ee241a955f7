#pragma once
// Monitoring tasks with their window layouts, and projects of timed tasks,
// read from the operator's "MonitorScheme.xml":
//
//   <MonitorScheme>
//     <Tasks idCreator=>
//       <Task id= windows= name=>
//         <Window wndNO=>
//           <Channel id= no= subStream= timeSpan= presetPos= />
//         </Window>
//       </Task>
//     </Tasks>
//     <Projects>
//       <Project name=>
//         <ITask id= beginTime= />
//       </Project>
//     </Projects>
//   </MonitorScheme>
//
// Every attribute shown is required. The store is read at login and kept.

#include <cstdint>

#include <QByteArray>
#include <QList>
#include <QVector>

class TiXmlElement;

struct XMLChannel {
    int32_t ID = 0;
    int32_t Number = -1;
    int32_t SubStream = 0;
    int32_t TimeSpan = 0;
    int32_t PresetPos = -1;
};

struct XMLWindow {
    int32_t Index = 0;  // 0-based
    QList<XMLChannel> Channels;
};

struct XMLTask {
    static constexpr int kMaxWindows = 64;
    static constexpr int kMaxNameBytes = 63;

    QByteArray Name;
    int32_t WindowCount = 0;
    int32_t ID = 0;
    // Slot i holds the window numbered i + 1; none when the count exceeds kMaxWindows.
    QVector<XMLWindow> Windows;
};

struct XMLItemTask {
    int32_t TaskID = 0;
    int32_t BeginTime = 0;
    int32_t Reserved = 0;  // always 0
};

struct XMLProject {
    static constexpr int kMaxNameBytes = 63;

    QByteArray Name;
    QList<XMLItemTask> Tasks;
};

class XMLMonitorScheme {
public:
    static constexpr int kMaxErrorBytes = 1023;

    // Empties the store, then reads the file: 0; -101 for a null name; -102
    // when it cannot be read or parsed; -201 without "MonitorScheme"; -202
    // when a required attribute is missing (what was read before stays).
    // Every failure also leaves its text in LastError.
    int Load(const char* fileName);

    const QByteArray& FileName() const { return m_fileName; }
    const QList<XMLTask>& Tasks() const { return m_tasks; }
    const QList<XMLProject>& Projects() const { return m_projects; }
    int32_t IdCreator() const { return m_idCreator; }
    const QByteArray& LastError() const { return m_lastError; }

private:
    int Fail(int result, const QByteArray& text);
    int MissingAttribute(const char* name);
    int ReadTasks(const TiXmlElement& tasks);
    int ReadProjects(const TiXmlElement& projects);

    QByteArray m_fileName;
    QList<XMLProject> m_projects;
    QList<XMLTask> m_tasks;
    int32_t m_idCreator = 0;
    QByteArray m_lastError;
};
