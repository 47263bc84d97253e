// "Sneltoetsen": the list's own keys, then every command that has a shortcut, by group.
import { DialogCloseAction, DialogFrame, DialogHeader } from '../../widgets/DialogFrame';
import { commandGroups, type Command } from '../../commands/command';
import { keyLabels } from '../../commands/hotkeys';
import { KeyCaps } from '../../widgets/KeyCaps';

const LIST_ROWS: [string[], string][] = [
  [['↑', '↓'], 'Vorige / volgende bestand'],
  [['Shift', '↑↓'], 'Selectie uitbreiden'],
  [['Ctrl', '↑↓'], 'Alleen focus verplaatsen'],
  [['Spatie'], 'Selectie aan/uit'],
  [['Home', 'End'], 'Eerste / laatste'],
  [['PgUp', 'PgDn'], 'Pagina omhoog / omlaag'],
  [['Esc'], 'Selectie opheffen, filter wissen'],
];

export interface ShortcutSection {
  title: string;
  rows: { keys: string[]; label: string }[];
}

export function shortcutSections(commands: readonly Command[]): ShortcutSection[] {
  const sections: ShortcutSection[] = [
    { title: 'Bestandslijst', rows: LIST_ROWS.map(([keys, label]) => ({ keys, label })) },
  ];
  for (const group of commandGroups) {
    // The palette is always hidden and listed by its name; a command hidden by the state (tab keys
    // while tabs are off) is left out, as it would be from the palette.
    const rows = commands
      .filter((c) => c.group === group && c.hotkeys?.length && (!c.hidden || c.id === 'palette'))
      .map((c) => ({ keys: keyLabels(c.hotkeys![0]), label: c.hidden ? 'Opdrachten zoeken' : c.label }));
    if (rows.length > 0) sections.push({ title: group, rows });
  }
  return sections;
}

export function ShortcutsOverview({
  open,
  onOpenChange,
  commands,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  commands: readonly Command[];
}) {
  return (
    <DialogFrame open={open} onOpenChange={onOpenChange} size="max-h-[80vh] w-[min(760px,calc(100vw-32px))]">
      <DialogHeader
        title="Sneltoetsen"
        close={
          <DialogCloseAction className="rounded-md px-2.5 py-1 text-sm text-fg-muted hover:bg-surface-3 hover:text-fg">
            Sluiten
          </DialogCloseAction>
        }
      />
      <div className="min-h-0 columns-2 gap-6 overflow-y-auto p-4">
        {open
          ? shortcutSections(commands).map((s) => (
              <section key={s.title} aria-label={s.title} className="mb-4 break-inside-avoid">
                <h3 className="mb-1 text-2xs font-semibold tracking-wide text-fg-subtle uppercase">{s.title}</h3>
                {s.rows.map((r, i) => (
                  <div key={i} className="flex items-center gap-2 py-0.5 text-sm">
                    <KeyCaps keys={r.keys} />
                    <span className="min-w-0 truncate">{r.label}</span>
                  </div>
                ))}
              </section>
            ))
          : null}
      </div>
    </DialogFrame>
  );
}
