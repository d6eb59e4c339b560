#include "Drawings.h"

#include <algorithm>
#include <array>
#include <iterator>

// Each file names its array after its picture, whatever its ratio: the files of each ratio
// go into a namespace of their own.
namespace at1 {
#include "led-lit.xpm"
#include "led-unlit.xpm"
#include "start-disabled.xpm"
#include "start.xpm"
#include "stop-disabled.xpm"
#include "stop.xpm"
} // namespace at1

namespace at1_25 {
#include "led-lit@1.25x.xpm"
#include "led-unlit@1.25x.xpm"
#include "start-disabled@1.25x.xpm"
#include "start@1.25x.xpm"
#include "stop-disabled@1.25x.xpm"
#include "stop@1.25x.xpm"
} // namespace at1_25

namespace at1_5 {
#include "led-lit@1.5x.xpm"
#include "led-unlit@1.5x.xpm"
#include "start-disabled@1.5x.xpm"
#include "start@1.5x.xpm"
#include "stop-disabled@1.5x.xpm"
#include "stop@1.5x.xpm"
} // namespace at1_5

namespace at1_75 {
#include "led-lit@1.75x.xpm"
#include "led-unlit@1.75x.xpm"
#include "start-disabled@1.75x.xpm"
#include "start@1.75x.xpm"
#include "stop-disabled@1.75x.xpm"
#include "stop@1.75x.xpm"
} // namespace at1_75

namespace at2 {
#include "led-lit@2x.xpm"
#include "led-unlit@2x.xpm"
#include "start-disabled@2x.xpm"
#include "start@2x.xpm"
#include "stop-disabled@2x.xpm"
#include "stop@2x.xpm"
} // namespace at2

namespace at3 {
#include "led-lit@3x.xpm"
#include "led-unlit@3x.xpm"
#include "start-disabled@3x.xpm"
#include "start@3x.xpm"
#include "stop-disabled@3x.xpm"
#include "stop@3x.xpm"
} // namespace at3

namespace {

struct TDrawn
{
    QStringView name;
    std::array<const char *const *, DrawnRatioCount> byRatio;
};

const TDrawn Drawn[] = {
    {u"led-lit",
        {at1::led_lit, at1_25::led_lit, at1_5::led_lit, at1_75::led_lit, at2::led_lit, at3::led_lit}},
    {u"led-unlit",
        {at1::led_unlit, at1_25::led_unlit, at1_5::led_unlit, at1_75::led_unlit, at2::led_unlit,
            at3::led_unlit}},
    {u"start", {at1::start, at1_25::start, at1_5::start, at1_75::start, at2::start, at3::start}},
    {u"start-disabled",
        {at1::start_disabled, at1_25::start_disabled, at1_5::start_disabled, at1_75::start_disabled,
            at2::start_disabled, at3::start_disabled}},
    {u"stop", {at1::stop, at1_25::stop, at1_5::stop, at1_75::stop, at2::stop, at3::stop}},
    {u"stop-disabled",
        {at1::stop_disabled, at1_25::stop_disabled, at1_5::stop_disabled, at1_75::stop_disabled,
            at2::stop_disabled, at3::stop_disabled}},
};

} // namespace

const char *const *Drawing(QStringView name, int ratio)
{
    const TDrawn *drawn = std::find_if(
        std::begin(Drawn), std::end(Drawn), [name](const TDrawn &picture) { return picture.name == name; });
    return drawn == std::end(Drawn) ? nullptr : drawn->byRatio.at(ratio);
}
