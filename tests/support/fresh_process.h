// Some framework state lasts as long as the process: the language path, the
// loaded message strings, the spelling checker's coprocess, the current
// printer, the user read at start-up.  A test of how that state comes about
// runs in a process of its own, so it passes whatever the tests before it
// in the same test program did.
#pragma once

namespace testsupport {

// Call first in such a test, as `if (rerun_in_fresh_process()) return;`.
// In the test program's own run it starts the program again for this one
// test, waits, fails the test with the new run's output when that run
// failed, and returns true; in the new run it returns false, and the test
// goes on there.
bool rerun_in_fresh_process();

} // namespace testsupport
