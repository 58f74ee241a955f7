/*
 * Walks the client library's user store to fill a combo box, looks up one user by name, and sizes
 * captions to their text.
 */
#include "AccountUsers.h"

#include <QComboBox>
#include <QLabel>

#include <cstring>

#include "CClient.h"
#include "FixedTextField.h"

bool ListUsers(QComboBox* box, Tessel_UserInfo* loggedIn)
{
    box->clear();
    std::memset(loggedIn, 0, sizeof *loggedIn);
    Tessel_Client_GetLoginedUser(loggedIn);
    Tessel_UserInfo user;
    std::memset(&user, 0, sizeof user);
    if (Tessel_Client_GetFirstUser(&user) < 1)
        return false;
    do {
        box->addItem(FixedFieldText(user.Name), user.ID);
        // Cleared before each step so that nothing of the previous user remains in the record.
        std::memset(&user, 0, sizeof user);
    } while (Tessel_Client_GetNextUser(&user) >= 1);
    return true;
}

void ReadUser(const QString& name, Tessel_UserInfo* out)
{
    std::memset(out, 0, sizeof *out);
    CClient::instance()->getUserInfoByName(name.toLocal8Bit().constData(), out);
}

void PlaceCaption(QLabel* label, int x, int y, int width, int height)
{
    // The label needs its text before this call, as the size hint depends on it.
    label->setGeometry(x, y, qMax(width, label->sizeHint().width()), height);
}
