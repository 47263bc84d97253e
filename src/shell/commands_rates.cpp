#include "rates/refresh.hpp"
#include "shell/command_table.hpp"

namespace od::shell {
namespace {

constexpr const char* kNoRateState = "De wisselkoersen zijn nog niet geladen";

}  // namespace

std::vector<CommandRow> rates_commands() {
  return {
      {"get_ecb_rates",
       Kind::Task,
       {},
       [](const CommandContext& ctx, const Args&) {
         auto state = ctx.get<rates::EcbRates>();
         if (!state) return Answer::error(kNoRateState);
         return Answer::json(rates::rates_json(state->snapshot()));
       }},
      {"refresh_ecb_rates",
       Kind::Blocking,
       {},
       [](const CommandContext& ctx, const Args&) {
         auto state = ctx.get<rates::EcbRates>();
         auto source = ctx.get<rates::RateSource>();
         if (!state || !source) return Answer::error(kNoRateState);
         NullEvents none;
         auto table =
             rates::refresh_ecb_rates(*state, *source, rates::system_now_ms, ctx.events ? *ctx.events : none);
         if (!table) return Answer::error(table.error());
         return Answer::json(rates::rates_json(*table));
       }},
  };
}

}  // namespace od::shell
