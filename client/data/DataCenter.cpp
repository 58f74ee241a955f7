#include "DataCenter.h"

namespace {
CDataCenter* g_dataCenter = nullptr;
}

CDataCenter* CDataCenter::Instance()
{
    if (!g_dataCenter)
        g_dataCenter = new CDataCenter;
    return g_dataCenter;
}

void CDataCenter::Destroy()
{
    delete g_dataCenter;
    g_dataCenter = nullptr;
}

void CDataCenter::SaveDeviceToXml(int) {}
