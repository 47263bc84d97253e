// For tests: a command layer that records its calls and answers from a table (a function may throw).
import type { Invoke } from './invoke';

export interface HostCall {
  command: string;
  args?: Record<string, unknown>;
}

export function fakeHost(answers: Record<string, unknown | ((args?: Record<string, unknown>) => unknown)> = {}) {
  const calls: HostCall[] = [];
  const invoke: Invoke = async <T>(command: string, args?: Record<string, unknown>) => {
    calls.push({ command, args });
    const a = answers[command];
    return (typeof a === 'function' ? await (a as (x?: Record<string, unknown>) => unknown)(args) : (a ?? null)) as T;
  };
  return { calls, invoke };
}
