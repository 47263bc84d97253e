import { layersConfig } from './eslint/layers.js';

export default layersConfig(import.meta.dirname);
