#pragma once

#include <QtGlobal>

class QWidget;

// Tells the player in one skinned box, captioned "Vektra", that the update failed and the
// installed launcher will be started again; returns once the player has answered it.
void ShowUpdateFailure(QWidget* owner);

// Tells the player in the same box that the disk has too little room for the new files and how
// much they need, and that the installed launcher will be started again.
void ShowNotEnoughSpace(QWidget* owner, quint64 neededBytes);

// Tells the player in the same box that the program folder cannot be written, as an installed
// package's cannot, and that the update comes through the package manager.
void ShowUpdateThroughPackageManager(QWidget* owner);
