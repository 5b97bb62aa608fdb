// The download's record of a board left in its loader.
#pragma once

// Set after a download whose "ud" went out: true unless the image went out
// whole. The main panel's note and the link failure panel follow it.
void set_board_waits_in_loader(bool waits);
// Back to the program's start, the panels left as they are.
void forget_loader_wait();
