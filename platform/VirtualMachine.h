#pragma once

// Whether the machine's firmware names a virtual machine.
class VirtualMachine
{
public:
    // "VMware" or "Virtual" (in any case) in the vendor or product names of
    // /sys/class/dmi/id. The processor's hypervisor flag is not asked: cloud
    // machines set it too, and they are meant to count as real hardware.
    static bool Detect();
};
