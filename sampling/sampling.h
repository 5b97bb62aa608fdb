// Periodic ADC sampling from the stepper panel's timer.
#pragma once

#include "platform/ui.h"
#include "ui/roles.h"

#include <cstdint>

extern std::int32_t time2;
inline constexpr std::int32_t TICK_BUDGET = 17281;

int timer(Event event);

void sampling_bind();
