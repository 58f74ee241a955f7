#pragma once
// CNetFTPConfig: the "FTP" tab of the network dialog, the FTP server the
// device uploads files to (record type 7): server, port, login, the largest
// file and the remote directory.

#include "CConfigPageBase.h"

class CNetFTPConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 7;

    explicit CNetFTPConfig(QWidget* parent = nullptr);

protected:
    void prepareForm(const RecordView& record) override;
};
