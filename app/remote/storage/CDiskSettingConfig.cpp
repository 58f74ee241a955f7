#include "CDiskSettingConfig.h"

CDiskSettingConfig::CDiskSettingConfig(QWidget* parent)
    : CFunctionDialog(tr("Storage"), parent)
{
    setObjectName(QStringLiteral("CDiskSettingConfig"));
}
