#include "CNetworkConfig.h"

CNetworkConfig::CNetworkConfig(QWidget* parent)
    : CFunctionDialog(tr("Network"), parent)
{
    setObjectName(QStringLiteral("CNetworkConfig"));
}
