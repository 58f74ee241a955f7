#include "CUserManagerConfig.h"

CUserManagerConfig::CUserManagerConfig(QWidget* parent)
    : CFunctionDialog(tr("User"), parent)
{
    setObjectName(QStringLiteral("CUserManagerConfig"));
}

void CUserManagerConfig::onUpdateConfig(int, long, int) {}

void CUserManagerConfig::onUpdateUserManagerResult(long, int, int, int) {}

void CUserManagerConfig::onUpdateUserManagerInfo(long, int, int, char*, int) {}
