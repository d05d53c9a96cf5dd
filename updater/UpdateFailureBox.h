#pragma once

class QWidget;

// Tells the player in one skinned box, captioned "Vektra", that the update failed and the
// installed launcher will be started again; returns once the player has answered it.
void ShowUpdateFailure(QWidget* owner);
