#pragma once
// What the Windows program sets up in its process before it reads its
// command line, shared with the benchmark's copy of its start-up so the two
// cannot start differently.
void PrepareProcess();
