// For tests: a command layer that records its calls and answers from a table (a function may throw).
import type { AnswerOf, CommandName, Invoke } from './invoke';

export interface HostCall {
  command: string;
  args?: Record<string, unknown>;
}

type Answers = Partial<Record<CommandName, unknown | ((args?: Record<string, unknown>) => unknown)>>;

export function fakeHost(answers: Answers = {}) {
  const calls: HostCall[] = [];
  const invoke: Invoke = async <C extends CommandName>(command: C, args?: unknown) => {
    const given = args as Record<string, unknown> | undefined;
    calls.push({ command, args: given });
    const a = answers[command];
    return (
      typeof a === 'function' ? await (a as (x?: Record<string, unknown>) => unknown)(given) : (a ?? null)
    ) as AnswerOf<C>;
  };
  return { calls, invoke };
}
