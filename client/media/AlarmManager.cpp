#include "AlarmManager.h"

namespace {
std::mutex g_instanceMutex;
CAlarmManager* g_instance = nullptr;
}

CAlarmManager* CAlarmManager::Instance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance = new CAlarmManager;
    return g_instance;
}

void CAlarmManager::Destroy()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

void CAlarmManager::LoadAll() {}

int CAlarmManager::QueueInsert(AlarmSettings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_pendingInserts;
    return 1;
}

int CAlarmManager::QueueUpdate(AlarmSettings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_pendingUpdates;
    return 1;
}

int CAlarmManager::PendingInserts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pendingInserts;
}

int CAlarmManager::PendingUpdates() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pendingUpdates;
}
