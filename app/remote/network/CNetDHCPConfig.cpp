/*
 * Gives two bare widgets their form set-up at 400 by 300; as plain QWidgets they have none of the
 * record hooks of CConfigPageBase.
 */
#include "CNetDHCPConfig.h"

#include "NetPageForm.h"

CNetDHCPConfig::CNetDHCPConfig(QWidget* parent)
    : QWidget(parent)
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetDHCPConfig", "CNetDHCPConfig"), 400, 300);
}

CNetDHCPConfig::~CNetDHCPConfig() = default;

CNetMultiCast::CNetMultiCast(QWidget* parent)
    : QWidget(parent)
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetMultiCast", "CNetMultiCast"), 400, 300);
}

CNetMultiCast::~CNetMultiCast() = default;
