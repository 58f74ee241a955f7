/*
 * Turns one XML file into a list of tasks, each with numbered windows and their channels, and a
 * list of projects with their timed tasks. Load resets the object, then runs ReadTasks before
 * ReadProjects, both filling the member lists as they walk the elements. The first missing
 * attribute ends the whole load through MissingAttribute and Fail, which record the text and hand
 * back the code, so entries stored up to that point remain.
 */
#include "XMLMonitorScheme.h"

#include <tinyxml.h>

#include "FixedText.h"
#include "XmlFiles.h"

namespace {

// Reads the named attributes in order into the fields; the name of the first
// missing one, or null when all are present.
struct IntField {
    const char* name;
    int32_t* field;
};
// Fields ahead of the missing one are already overwritten on return: with "id" present and
// "windows" absent, task.ID is set and "windows" comes back.
template <size_t N>
const char* ReadAll(const TiXmlElement& element, const IntField (&fields)[N])
{
    for (const IntField& f : fields) {
        if (!ReadIntAttribute(element, f.name, f.field))
            return f.name;
    }
    return nullptr;
}

}  // namespace

int XMLMonitorScheme::Fail(int result, const QByteArray& text)
{
    m_lastError = CutText(text, kMaxErrorBytes);
    return result;
}

int XMLMonitorScheme::MissingAttribute(const char* name)
{
    return Fail(XML_MISSING_FIELD, QByteArray("Not Found Attribute=[") + name + "]");
}

int XMLMonitorScheme::Load(const char* fileName)
{
    *this = XMLMonitorScheme();
    m_fileName = fileName ? QByteArray(fileName) : QByteArray();
    // root points into this document, so it has to live until both readers are done.
    TiXmlDocument document;
    const TiXmlElement* root = nullptr;
    switch (LoadXmlRoot(fileName, "MonitorScheme", &document, &root)) {
    case XML_NULL_NAME:
        return Fail(XML_NULL_NAME, "Invalid Param");
    case XML_LOAD_FAILED:
        return Fail(XML_LOAD_FAILED, "Load File Failed");
    case XML_NO_ROOT:
        return Fail(XML_NO_ROOT, "Not Found Root Node");
    default:
        break;
    }

    // Both sections are optional, but a failure among the tasks returns before the projects are
    // looked at, leaving that list empty.
    if (const TiXmlElement* tasks = root->FirstChildElement("Tasks")) {
        const int result = ReadTasks(*tasks);
        if (result != XML_OK)
            return result;
    }
    if (const TiXmlElement* projects = root->FirstChildElement("Projects"))
        return ReadProjects(*projects);
    return XML_OK;
}

int XMLMonitorScheme::ReadTasks(const TiXmlElement& tasks)
{
    if (!ReadIntAttribute(tasks, "idCreator", &m_idCreator))
        return MissingAttribute("idCreator");
    for (const TiXmlElement* taskElement = tasks.FirstChildElement("Task"); taskElement;
         taskElement = taskElement->NextSiblingElement("Task")) {
        XMLTask task;
        if (const char* missing = ReadAll(*taskElement, {{"id", &task.ID},
                                                         {"windows", &task.WindowCount}}))
            return MissingAttribute(missing);
        if (!ReadTextAttribute(*taskElement, "name", XMLTask::kMaxNameBytes, &task.Name))
            return MissingAttribute("name");
        // With windows="4" the slots get indexes 0 to 3. With 0, a negative number or 65 no slot
        // is made, WindowCount still keeps the number read, and the range check below then skips
        // each window of the task.
        if (task.WindowCount > 0 && task.WindowCount <= XMLTask::kMaxWindows) {
            task.Windows.resize(task.WindowCount);
            for (int i = 0; i < task.WindowCount; ++i)
                task.Windows[i].Index = i;
        }
        m_tasks.append(task);
        // The task is stored before its windows are read, so a failure further down keeps it with
        // the channels read so far. The reference stays valid because nothing is appended to
        // m_tasks while it is in use.
        XMLTask& stored = m_tasks.last();

        for (const TiXmlElement* windowElement = taskElement->FirstChildElement("Window");
             windowElement; windowElement = windowElement->NextSiblingElement("Window")) {
            int32_t number = 0;
            if (!ReadIntAttribute(*windowElement, "wndNO", &number))
                return MissingAttribute("wndNO");
            if (number < 1 || number > stored.Windows.size())
                continue;  // no such window in this task
            // File numbers start at 1, so wndNO="3" fills slot 2. A repeated number adds its
            // channels to the same window.
            XMLWindow& window = stored.Windows[number - 1];
            for (const TiXmlElement* channelElement = windowElement->FirstChildElement("Channel");
                 channelElement; channelElement = channelElement->NextSiblingElement("Channel")) {
                XMLChannel channel;
                if (const char* missing = ReadAll(*channelElement,
                                                  {{"id", &channel.ID},
                                                   {"no", &channel.Number},
                                                   {"subStream", &channel.SubStream},
                                                   {"timeSpan", &channel.TimeSpan},
                                                   {"presetPos", &channel.PresetPos}}))
                    return MissingAttribute(missing);
                window.Channels.append(channel);
            }
        }
    }
    return XML_OK;
}

int XMLMonitorScheme::ReadProjects(const TiXmlElement& projects)
{
    for (const TiXmlElement* projectElement = projects.FirstChildElement("Project");
         projectElement; projectElement = projectElement->NextSiblingElement("Project")) {
        XMLProject project;
        if (!ReadTextAttribute(*projectElement, "name", XMLProject::kMaxNameBytes, &project.Name))
            return MissingAttribute("name");
        m_projects.append(project);
        // Stored ahead of its items for the same reason as a task: a bad ITask leaves the project
        // with the items before it.
        XMLProject& stored = m_projects.last();
        for (const TiXmlElement* item = projectElement->FirstChildElement("ITask"); item;
             item = item->NextSiblingElement("ITask")) {
            XMLItemTask task;
            if (const char* missing =
                    ReadAll(*item, {{"id", &task.TaskID}, {"beginTime", &task.BeginTime}}))
                return MissingAttribute(missing);
            stored.Tasks.append(task);
        }
    }
    return XML_OK;
}
