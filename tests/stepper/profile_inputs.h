// What the profile tests set before a redraw: the rates and speed as typed,
// and the three current levels.
#pragma once

#include "tests/support/fixture.h"

#include "stepper/stepper.h"

struct ProfileInputsTest : GyrovanTest {
    static void type(int running_speed, int accel, int decel)
    {
        headless::control(ctl::running_speed).value = running_speed;
        headless::control(ctl::acceleration_rate).value = accel;
        headless::control(ctl::deceleration_rate).value = decel;
    }

    static void levels(int accel, int running, int decel)
    {
        accel_torque = accel;
        running_torque = running;
        decel_torque = decel;
    }
};
