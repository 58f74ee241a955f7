#pragma once
// CNetDHCPConfig and CNetMultiCast: the DHCP and multicast network forms.
// Both are empty: they hold no record, read nothing and save nothing.

#include <QWidget>

class CNetDHCPConfig : public QWidget {
    Q_OBJECT
public:
    explicit CNetDHCPConfig(QWidget* parent = nullptr);
    ~CNetDHCPConfig() override;
};

class CNetMultiCast : public QWidget {
    Q_OBJECT
public:
    explicit CNetMultiCast(QWidget* parent = nullptr);
    ~CNetMultiCast() override;
};
