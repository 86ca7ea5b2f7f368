// How many cores this process may use: the CPUs of its affinity mask, which a container, a CI
// runner or taskset may hold well below the machine's count. Every pool and every develop sizes
// its workers from this one answer, so that none starts more threads than it can run.
#pragma once

int qlUsableCores();
