// lock_probe NAME: exit 0 when the instance lock NAME could be taken, 1 when another process
// holds it. A second process for the Windows instance-lock test.
#include "app/instance_lock.h"

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    return kestrova::InstanceLock::TryAcquire(argv[1]).has_value() ? 0 : 1;
}
