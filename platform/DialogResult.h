#pragma once

// How a modal dialog or message box ended: the pressed button's id.
enum DialogResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// The buttons a message box offers: "确定" (IDOK), "确定"/"取消" (IDOK/IDCANCEL), "是"/"否"
// (IDYES/IDNO).
enum MessageBoxType : int { MB_OK = 0, MB_OKCANCEL = 1, MB_YESNO = 4 };
