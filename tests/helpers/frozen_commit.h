// A workstation frozen inside its commit, as one on a network share that
// hangs: for the helper processes of the tests and the soak.
//
// install() makes the engine of this process reach its files through a thin
// layer over the system's own, which, once arm() was called, stops the
// process (SIGSTOP) at the next sync of a database file: the commit has
// written its journal and the changed pages and holds the file exclusively,
// so every other workstation's read and write waits for it. The process goes
// on where it stopped when it is sent SIGCONT, and the commit ends.
#pragma once

namespace frozen_commit {

// Before the first database file is opened. False when the engine refused.
bool install();
// The next commit of this process stops it.
void arm();
// Armed, and no commit has stopped the process yet.
bool pending();

} // namespace frozen_commit
