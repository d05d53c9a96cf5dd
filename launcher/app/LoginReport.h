#pragma once

#include <QString>
#include <QStringView>

// The address that reports an accepted login: the user id is the text after the last "-" of
// the account's caption, the index the new number of captions. Empty when it would not fit
// the 511 characters the address may have.
QString LoginReportAddress(QStringView caption, int captionCount);
