/*
 * Registers the shared tile enums with Qt and connects signals to slots by text only after both
 * meta-objects prove to have the member, so a partner without it yields false rather than a
 * runtime warning.
 */
#include "VideoTypes.h"

#include <QMetaObject>
#include <QObject>

#include "TileWiring.h"

void RegisterVideoTypes()
{
    qRegisterMetaType<Btn_Type_EX>("Btn_Type_EX");
    qRegisterMetaType<WndMessage_type>("WndMessage_type");
}

namespace {

// SIGNAL() texts begin with '2', SLOT() texts with '1'.
bool HasMember(const QObject* object, const char* member)
{
    if (!object || !member || !*member)
        return false;
    // Qt looks members up by normalised signature, so the text after the leading digit is
    // normalised first; extra spaces would otherwise miss.
    const QByteArray signature = QMetaObject::normalizedSignature(member + 1);
    const QMetaObject* meta = object->metaObject();
    return member[0] == '2' ? meta->indexOfSignal(signature) >= 0 : meta->indexOfMethod(signature) >= 0;
}

}  // namespace

bool ConnectWhenPresent(const QObject* sender, const char* signal, const QObject* receiver, const char* member)
{
    if (!HasMember(sender, signal) || !HasMember(receiver, member))
        return false;
    return bool(QObject::connect(sender, signal, receiver, member));
}
