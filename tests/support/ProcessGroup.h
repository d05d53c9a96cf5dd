#pragma once

class QProcess;

// Makes `process`, when it starts, the leader of a process group of its own, so that whatever it
// starts can be ended with it.
void LeadOwnProcessGroup(QProcess& process);

// Ends the group `process` leads: asked first, then killed after `timeoutMs`; returns once the
// process is gone.
void EndProcessGroup(QProcess& process, int timeoutMs);
