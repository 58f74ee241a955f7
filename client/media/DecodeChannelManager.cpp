#include "DecodeChannelManager.h"

CDecodeChannelManager* CDecodeChannelManager::Instance()
{
    static CDecodeChannelManager* const pool = new CDecodeChannelManager;
    return pool;
}

bool CDecodeChannelManager::Init(int channelCount)
{
    m_channelCount = channelCount;
    return true;
}
