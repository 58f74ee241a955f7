#include "StorageManager.h"

namespace {
std::mutex g_instanceMutex;
CStorageManager* g_instance = nullptr;
}

CStorageManager* CStorageManager::Instance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance = new CStorageManager;
    return g_instance;
}

void CStorageManager::Destroy()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

bool CStorageManager::InsertRecord(const RecordFileRow&)
{
    return false;
}

bool CStorageManager::LoadPlans()
{
    return true;
}

int CStorageManager::QueueNewPlan(int32_t, int32_t, int32_t, int32_t)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_pendingInserts;
    return 1;
}

int CStorageManager::QueuePlanUpdate(int32_t, int32_t, int32_t, int32_t)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_pendingUpdates;
    return 1;
}

int CStorageManager::PendingPlanInserts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pendingInserts;
}

int CStorageManager::PendingPlanUpdates() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pendingUpdates;
}

int CStorageManager::CountRecordByDate(int)
{
    return 0;
}

int CStorageManager::QueryRecordsByTime(int, QList<RecordFileRow>* out)
{
    if (out)
        out->clear();
    return 0;
}

int CStorageManager::QueryWndRecordsByTime(int, qint64, qint64, QList<RecordFileRow>* out)
{
    if (out)
        out->clear();
    return 0;
}

bool CStorageManager::GetLastEndTime(int, qint64, qint64, int*)
{
    return false;
}
