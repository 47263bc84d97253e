// The local-storage keys of the shell and the explorer; other subsystems keep theirs under "od." too.
export const storageKeys = {
  theme: 'od.theme',
  sidebarCollapsed: 'od.sidebarCollapsed',
  closedSections: 'od.closedSections',
  favorites: 'od.favorites',
  pinned: 'od.pinned',
  previewOpen: 'od.previewOpen',
  previewWidth: 'od.previewWidth',
  toolsOpen: 'od.toolsOpen',
  toolsOpenBank: 'od.toolsOpenBank',
  lastLocation: 'od.lastLocation',
  viewMode: 'od.viewMode',
  updateGemeld: 'od.updateGemeld',
  renameTemplate: 'od.renameTemplate',
  renameOnlyComplete: 'od.renameOnlyComplete',
  paneTabs: (pane: number) => `od.paneel${pane}.tabs`,
  paneActiveTab: (pane: number) => `od.paneel${pane}.tab`,
} as const;
