#include <ctime>

namespace kestrova {

bool LocalTime(std::time_t time, std::tm& local) {
    return localtime_r(&time, &local) != nullptr;
}

}  // namespace kestrova
