/*
 * Generates the program's entry point, which runs the JUCE application object.
 */
#include "app/TheVuxRackApplication.h"

START_JUCE_APPLICATION (vux::TheVuxRackApplication)
