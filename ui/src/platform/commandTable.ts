// Made by `make commands` from the back end's command table (src/shell/commands_*.cpp); do not edit.
// The shell's tests fail while this file and the table differ.

/** The body of a command that takes raw bytes; its parameters travel in request headers. */
export type RawBody = ArrayBuffer | Uint8Array;

/** A command without arguments. */
export type NoArgs = Record<string, never>;

/** Each command's arguments as the dispatcher decodes them; `?` marks one that may be missing or null. */
export interface CommandArgs {
  'plugin:app|version': NoArgs;
  'plugin:app|name': NoArgs;
  'plugin:app|identifier': NoArgs;
  'plugin:app|installer_type': NoArgs;
  'plugin:window|set_title': { value: string; label?: string | null };
  'plugin:path|resolve_directory': { directory: string };
  'plugin:opener|open_url': { url: string };
  'plugin:drag|start_drag': { item: string[]; image: string };
  'plugin:dialog|open': { options: object };
  new_window: { location?: string | null };
  open_path: { path: string };
  write_new_file: RawBody;
  copy_files_to_clipboard: { paths: string[]; cut: boolean };
  'plugin:updater|check': NoArgs;
  'plugin:updater|download_and_install': { version: string; id: string };
  'plugin:process|restart': NoArgs;
  'plugin:notification|is_permission_granted': NoArgs;
  'plugin:notification|request_permission': NoArgs;
  'plugin:notification|notify': { options: object };
  list_dir: { path: string };
  list_drives: NoArgs;
  volume_keys: { paths: string[] };
  list_cloud_folders: NoArgs;
  set_status: { paths: string[]; status?: string | null };
  search_files: { query: object };
  delete_paths: { paths: string[] };
  rename_path: { path: string; newName: string };
  create_folder: { parent: string; name?: string | null };
  open_with_apps: { path: string };
  open_with_app: { path: string; id: string };
  open_with_dialog: { path: string };
  copy_into: { paths: string[]; destination: string; moving: boolean };
  paste_files: { destination: string };
  clipboard_file_count: NoArgs;
  reveal_path: { path: string };
  read_spreadsheet: { path: string };
  image_as_jpg: { path: string };
  pdf_first_page: { path: string; width: number };
  office_preview_pdf: { path: string };
  convert_files: { paths: string[]; target: string };
  ocr_languages: NoArgs;
  ocr_image: RawBody;
  ocr_file: { path: string; language?: string | null; autoRotate?: boolean | null };
  ocr_rotation: { path: string };
  ocr_file_readings: { path: string; language?: string | null; rotation: number };
  archive_info: { path: string; password?: string | null };
  archive_entries: { path: string; password?: string | null };
  extract_archive: { path: string; options: object };
  extract_for_drag: { path: string; only: string[]; password?: string | null };
  rename_in_archive: { path: string; from: string; to: string };
  read_bank_statement: { path: string };
  write_vat_check: { path: string; json: string };
  read_vat_check: { path: string };
  get_ecb_rates: NoArgs;
  refresh_ecb_rates: NoArgs;
}

export type CommandName = keyof CommandArgs;
