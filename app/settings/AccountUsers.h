#pragma once
// What the account pages share: the user list of their name boxes and the
// fixed geometry of a form's captions.

#include <QComboBox>

#include "TesselClient.h"

class QLabel;

// Empties `box`, copies the logged-in user into *loggedIn and lists every
// user of the library's store (name as the text, ID as the item data) in the
// store's order; false when the store has no user.
bool ListUsers(QComboBox* box, Tessel_UserInfo* loggedIn);

// A page's user list on every show: rebuilt without the page's selection
// slot, then the first user selected through it. Without users the box
// stays empty and the slot unconnected.
template <class Page>
void ShowUsers(Page* page, QComboBox* box, Tessel_UserInfo* record, void (Page::*onSelected)(int))
{
    QObject::disconnect(box, qOverload<int>(&QComboBox::currentIndexChanged), page, onSelected);
    if (!ListUsers(box, record))
        return;
    box->setCurrentIndex(-1);
    QObject::connect(box, qOverload<int>(&QComboBox::currentIndexChanged), page, onSelected);
    box->setCurrentIndex(0);
}

// Reads the user of `name` into *out (all zero for a name no user has).
void ReadUser(const QString& name, Tessel_UserInfo* out);

// A caption at its fixed place, widened where its text needs more room.
void PlaceCaption(QLabel* label, int x, int y, int width, int height);
