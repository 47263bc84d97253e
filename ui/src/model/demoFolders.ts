// The demo's folder names, which breadcrumbs and the side bar show without generating the demo.
export const demoCompanyName = 'Vozovozi Ra Vadaz B.V.';

export const demoFolders: readonly { id: string; name: string }[] = [
  { id: 'inbox', name: 'Nog te verwerken' },
  { id: 'bank', name: 'Bankafschriften' },
  { id: 'inkoop', name: 'Inkoopfacturen' },
  { id: 'verkoop', name: 'Verkoopfacturen' },
  { id: 'bonnen', name: 'Bonnetjes' },
  { id: 'q1', name: 'Kwartaal Q1' },
  { id: 'q2', name: 'Kwartaal Q2' },
  { id: 'q3', name: 'Kwartaal Q3' },
  { id: 'q4', name: 'Kwartaal Q4' },
  { id: 'archief', name: 'Archief 2025' },
];

export const demoRootLabel = `Demo: ${demoCompanyName}`;

export function demoFolderName(id: string): string | undefined {
  return demoFolders.find((f) => f.id === id)?.name;
}
