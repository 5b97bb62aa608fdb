// Placeholder definitions until sampling lands; removed then.
#include "sampling/sampling.h"
std::int32_t time2;
int timer(Event) { return 0; }
void sampling_bind() {}
