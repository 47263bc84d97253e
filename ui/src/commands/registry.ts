// The window's commands, each subsystem giving its own at start-up. The keys, the palette and the
// shortcuts overview read the one list they make. A source's place orders it among the others (lower
// first): the palette keeps that order within each group, and keys match in it.
import { createContext, useContext } from 'react';
import type { Command } from './command';

export interface SourceParts<S> {
  place: number;
  /** A hook: reads what its commands need of their stores and the active pane. */
  useState: () => S;
  /** The commands for that state; pure, so tests give it a state of their own. */
  build: (state: S) => Command[];
}

export interface CommandSource<S = unknown> extends SourceParts<S> {
  /** The hook the list calls: the state straight into its own commands. */
  use: () => Command[];
}

export const commandSource = <S>(parts: SourceParts<S>): CommandSource<S> => ({
  ...parts,
  use: () => parts.build(parts.useState()),
});

let sources: readonly Pick<CommandSource, 'place' | 'use'>[] = [];

/** Adds sources; before the first render, so every render calls their hooks in one order. */
export function registerCommands(...given: Pick<CommandSource, 'place' | 'use'>[]): void {
  sources = [...sources, ...given].sort((a, b) => a.place - b.place);
}

/** The window's commands, in place order; the window calls it once per render and shares the list. */
export function useCommandList(): Command[] {
  return sources.flatMap((s) => s.use());
}

/** Forgets every source. For tests. */
export function clearCommandsForTests(): void {
  sources = [];
}

/** The list the window made, for the palette and the shortcuts overview. */
export const CommandListContext = createContext<readonly Command[]>([]);

export const useCommands = (): readonly Command[] => useContext(CommandListContext);
