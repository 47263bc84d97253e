// Key caps in a row, as tooltips, the palette and the shortcuts overview show a shortcut.
export function KeyCaps({ keys }: { keys: readonly string[] }) {
  return (
    <span className="inline-flex shrink-0 items-center gap-0.5">
      {keys.map((k, i) => (
        <kbd
          key={i}
          className="min-w-5 rounded border border-line border-b-line-strong bg-surface px-1 text-center font-sans text-2xs text-fg-muted"
        >
          {k}
        </kbd>
      ))}
    </span>
  );
}
