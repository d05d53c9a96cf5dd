#pragma once

// How a modal dialog or message box ended: the pressed button's id.
enum DialogResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
