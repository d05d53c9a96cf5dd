/*
 * Keeps the page address, starting as the hall's, and recognises the hall's address.
 */
#include "GameAddress.h"

#include "endpoints.h"

QString g_gameAddress = endpoints::hallPage();

bool IsHallAddress(const QString& address) {
    return address == endpoints::hallPage();
}
