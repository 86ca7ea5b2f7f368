/*
 * Defines the registration's thresholds as writable globals, set from constants before any code of
 * the program runs.
 */
#include "registration/Tunables.h"

double FEATURE = 15.0;
double DIFF_PEAK = 1.0;
double MAX_PEAK = 500.0;

int HIST_C_R = 3;
int HIST_C_THETA = 3;
int HIST_C_SPIN = 0;
int HIST_F_R = 3;
int HIST_F_THETA = 3;
int HIST_F_SPIN = 0;

double RANGE1 = 2.0;
double RANGE2 = 2.0;
double RANGE3 = 3.0;
double RANGE4 = 3.0;

int ROLE = 0;
int MAG = 0;
